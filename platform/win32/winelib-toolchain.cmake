# winelib-toolchain.cmake - builds the Win32 program as a Winelib program: Wine's winegcc and
# wineg++ compile against Wine's Win32 headers and link against Wine's DLLs (opengl32, glu32,
# user32, gdi32, kernel32) and the host's libjpeg; each program is NAME.exe.so, run under Wine:
#   cmake -S . -B build-wine -DCMAKE_TOOLCHAIN_FILE=$PWD/platform/win32/winelib-toolchain.cmake
#   cmake --build build-wine && cd build-wine/bin && /usr/lib/wine/wine64 envmap.exe.so
# Debian: `wine64` and `wine64-tools` (scripts/install-deps wine).
set(ENVMAP_WINE_TOOLS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/bin)
find_program(CMAKE_C_COMPILER NAMES winegcc winegcc-stable PATHS ${ENVMAP_WINE_TOOLS} NO_DEFAULT_PATH)
find_program(CMAKE_CXX_COMPILER NAMES wineg++ wineg++-stable PATHS ${ENVMAP_WINE_TOOLS} NO_DEFAULT_PATH)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "winegcc/wineg++ not found: install wine64-tools (scripts/install-deps wine)")
endif()
# winegcc's verbose link output hides the host's multiarch folder from CMake's own detection;
# find_library needs it for the host libraries a Winelib program links (libjpeg).
execute_process(COMMAND gcc -print-multiarch OUTPUT_VARIABLE CMAKE_LIBRARY_ARCHITECTURE
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(ENVMAP_WINELIB ON CACHE BOOL "Build the Win32 program as a Winelib program" FORCE)
# Loaded after CMake's own platform settings, which would name executables without a suffix.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/winelib-rules.cmake)
