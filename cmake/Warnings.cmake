# envmap_warnings: an INTERFACE target that every target of the tree links PRIVATE, so the one
# list of warnings below is the whole tree's. Not exported: a consumer's warnings are its own.
add_library(envmap_warnings INTERFACE)
if(MSVC)
  target_compile_options(envmap_warnings INTERFACE /W4)
else()
  # -Wconversion as GCC means it (conversions that may change a value); clang's also takes in
  # every signed index into an unsigned size, which says nothing about a value here.
  target_compile_options(envmap_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
endif()
