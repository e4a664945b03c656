# mingw-w64.cmake - what both mingw-w64 toolchain files share; they set ENVMAP_MINGW_TRIPLE first.
# The compilers of the win32 thread model (Debian's g++-mingw-w64-*-win32) come first: the
# program has one thread, and that build needs no winpthread at run time. windres compiles the
# resource scripts.
set(CMAKE_SYSTEM_NAME Windows)
foreach(tool IN ITEMS gcc g++)
  find_program(ENVMAP_MINGW_${tool} NAMES ${ENVMAP_MINGW_TRIPLE}-${tool}-win32 ${ENVMAP_MINGW_TRIPLE}-${tool})
  if(NOT ENVMAP_MINGW_${tool})
    message(FATAL_ERROR "${ENVMAP_MINGW_TRIPLE}-${tool} not found: scripts/install-deps windows")
  endif()
endforeach()
set(CMAKE_C_COMPILER ${ENVMAP_MINGW_gcc})
set(CMAKE_CXX_COMPILER ${ENVMAP_MINGW_g++})
set(CMAKE_RC_COMPILER ${ENVMAP_MINGW_TRIPLE}-windres)
# The target's own headers and libraries only; the build machine's programs.
set(CMAKE_FIND_ROOT_PATH /usr/${ENVMAP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
