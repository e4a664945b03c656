# winelib-rules.cmake - how winegcc names and links executables (see winelib-toolchain.cmake).
# NAME.exe.so is the program itself: `wine64 NAME.exe.so` runs it. (Asked for NAME.exe, winegcc
# would write that file as a shell launcher, and CMake's own checks read the program's file.)
set(CMAKE_EXECUTABLE_SUFFIX .exe.so)
# add_executable(... WIN32 ...): the GUI subsystem, entered at WinMain.
set(CMAKE_C_CREATE_WIN32_EXE -mwindows)
set(CMAKE_CXX_CREATE_WIN32_EXE -mwindows)
