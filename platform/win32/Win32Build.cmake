# Win32Build.cmake - what the Win32 program needs from the build, on Windows (MSVC or mingw-w64)
# and with Winelib: OpenGL::GL and OpenGL::GLU over opengl32 and glu32, and wrc for Winelib's
# resources. Included by the top-level CMakeLists.txt instead of the SDL2 and Mesa look-ups.
if(ENVMAP_WINELIB)
  # Wine's own opengl32 and glu32 (winegcc finds their import libraries), never the host's libGL:
  # the program's GL calls go through the ms_abi entry points that WGL's contexts belong to.
  add_library(OpenGL::GL INTERFACE IMPORTED)
  set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
  add_library(OpenGL::GLU INTERFACE IMPORTED)
  set_target_properties(OpenGL::GLU PROPERTIES INTERFACE_LINK_LIBRARIES "glu32;OpenGL::GL")
  find_program(ENVMAP_WRC NAMES wrc wrc-stable PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine REQUIRED)
else()
  find_package(OpenGL REQUIRED)
endif()
