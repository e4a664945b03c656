# Writes OUT, a C++ file holding the bytes of IN and registering them as resource (NAME, TYPE).
# NAME and TYPE go in as byte arrays too, so that backslashes or quotes in them need no escaping.
function(bytes_of hex out)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," list "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" list "${list}")
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
bytes_of("${hex}" data)
string(HEX "${NAME}" namehex)
bytes_of("${namehex}" name)
string(HEX "${TYPE}" typehex)
bytes_of("${typehex}" type)
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.
#include \"OpenGLutils/Resources.h\"

namespace {
const unsigned char Data[${size} + 1] = {
${data}0};
const char Name[] = {${name}0};
const char Type[] = {${type}0};
struct Registrar {
  Registrar() { RegisterResource(Name, Type, Data, ${size}); }
} const ${IDENT}_registrar;
}  // namespace
")
