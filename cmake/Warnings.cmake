# envmap_warnings: an INTERFACE target that every target of the tree links PRIVATE, so the one
# list of warnings below is the whole tree's. Not exported: a consumer's warnings are its own.
# ENVMAP_WERROR makes them errors: off for a plain cmake configure, so that a newer compiler's
# new warning does not stop someone building a release; the Makefile's builds (and so CI) turn it
# on for every compiler they use: GCC, mingw-w64's GCC and clang.
option(ENVMAP_WERROR "Treat the tree's warnings as errors (the Makefile's builds turn it on)" OFF)
add_library(envmap_warnings INTERFACE)
if(MSVC)
  target_compile_options(envmap_warnings INTERFACE /W4 $<$<BOOL:${ENVMAP_WERROR}>:/WX>)
else()
  # -Wconversion as GCC means it (conversions that may change a value); clang's also takes in
  # every signed index into an unsigned size, which says nothing about a value here.
  target_compile_options(envmap_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                         $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>
                         $<$<BOOL:${ENVMAP_WERROR}>:-Werror>)
  # The sanitizers' instrumentation leads GCC's flow analysis astray inside the C++ library
  # (std::function within std::regex "may be used uninitialized"): still shown there, not an error.
  if((ENVMAP_SANITIZE OR ENVMAP_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(envmap_warnings INTERFACE -Wno-error=maybe-uninitialized)
  endif()
endif()
