# Writes OUT, a C++ file holding the bytes of IN and registering them as resource (NAME, TYPE).
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include \"Vcl.h\"\n\nnamespace {\nconst unsigned char Data[${size} + 1] = {\n${bytes}0};\nstruct Registrar {\n  Registrar() { RegisterResource(\"${NAME}\", \"${TYPE}\", Data, ${size}); }\n} const ${IDENT}_registrar;\n}  // namespace\n")
