# Win32Build.cmake - what the Win32 program needs from the build with a Windows compiler (MSVC,
# or mingw-w64 on Windows or cross, cmake/toolchains/): OpenGL::GL and OpenGL::GLU over opengl32
# and glu32. Included by the top-level CMakeLists.txt instead of the SDL2 and Mesa look-ups.
find_package(OpenGL REQUIRED)

if(MINGW)
  # The C and C++ runtimes linked in: the executables then import system DLLs only and start
  # from any folder (otherwise they need libgcc_s_dw2-1.dll and libstdc++-6.dll beside them).
  add_link_options(-static -static-libgcc -static-libstdc++)
  # The same bytes from any build folder at any time: no build paths in the objects, no link
  # timestamp in the PE header, no symbol table in a release build.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  add_link_options(-Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
endif()
