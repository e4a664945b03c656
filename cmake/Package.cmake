# Install rules and the package, on every build (Linux, and Windows with mingw-w64 or MSVC):
# `cmake --install BUILD --prefix P` puts the demo with its images, texdump, the texture module's
# libraries and headers, a CMake package config and a pkg-config file into P. A consumer then
# needs three lines:
#   find_package(OpenGLutils CONFIG REQUIRED)
#   add_executable(app app.cpp)
#   target_link_libraries(app PRIVATE OpenGLutils::OpenGLutils)
# and may embed its own images with envmap_embed_resources(app NAME TYPE FILE ...).
# Two components: Runtime (the programs, their images, the licence) and Development (headers,
# libraries, CMake and pkg-config files, the notices of the libraries linked in); `make deb`
# makes one Debian package of each (cmake/Deb.cmake), `make dist` the Windows SDK zips of the
# second.
#
# The libraries' link options (the static runtime for mingw-w64) are set here whether or not
# the install rules are wanted (ENVMAP_INSTALL, off where envmap is a part of another project).
# What goes into the package is keyed on target names, in the lists at the end of this file:
# envmap_package_library() once for each library of the module, envmap_package_bundle() once
# for each third-party library that the Windows builds link statically and ship,
# envmap_package_pkgconfig() once for each pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ENVMAP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OpenGLutils)
# Where the demo and its two images go: beside each other, as the demo looks for them there. On
# Linux a folder of their own with a link in bin/ (no pictures in bin/), on Windows bin/.
if(ENVMAP_WIN32)
  set(ENVMAP_DEMO_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(ENVMAP_DEMO_DIR lib/envmap)
endif()

# What the config file does before it loads the targets (find_dependency lines and the shipped
# archives' imported targets), gathered by the functions below.
set(ENVMAP_PACKAGE_DEPENDENCIES "")
set(ENVMAP_PACKAGE_LIBRARIES "")  # the targets packaged, in link order
set(ENVMAP_PACKAGE_LIBRARY_FINDS "")  # their FIND lines

# The static C and C++ runtimes for every program that links the module with mingw-w64, as the
# project's own programs have them: such a program then imports system DLLs only and starts from
# any folder. Carried to the consumer by the libraries' INTERFACE_LINK_OPTIONS (installed package
# and add_subdirectory alike); a consumer target with the property OpenGLutils_SHARED_RUNTIME set
# to ON links the runtime DLLs instead.
set(ENVMAP_STATIC_RUNTIME_OPTIONS
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:OpenGLutils_SHARED_RUNTIME>>>:-static;-static-libgcc;-static-libstdc++>")

# envmap_package_library(TARGET EXPORT_NAME [ARCHIVE NAME] [PKGCONFIG MODULE...]
#                        [PLAIN_LIBS LIB...] [SYSTEM_LIBS LIB...] [HEADERS FILE...]
#                        [HEADER_DIR DIR] [FIND CODE])
# TARGET becomes OpenGLutils::EXPORT_NAME of the package, its archive libARCHIVE.a (an
# INTERFACE library has none). PKGCONFIG: the pkg-config modules of what it links (for the .pc
# files' Requires where the package finds its dependencies, Linux); PLAIN_LIBS: what it links
# there that has no pkg-config module (giflib on Debian), as -l options of the .pc files' Libs
# beside those Requires; SYSTEM_LIBS: the system
# libraries it links where the bundles stand in (Windows: opengl32, gdi32...), for the .pc
# files' Libs. HEADERS go into include/HEADER_DIR (include/ itself without HEADER_DIR). FIND: the
# config file's lines that find what this library alone needs (so that they go with it).
function(envmap_package_library target export_name)
  cmake_parse_arguments(arg "" "ARCHIVE;HEADER_DIR;FIND" "PKGCONFIG;PLAIN_LIBS;SYSTEM_LIBS;HEADERS" ${ARGN})
  get_target_property(kind ${target} TYPE)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    if(NOT arg_ARCHIVE)
      message(FATAL_ERROR "envmap_package_library: ${target} needs an ARCHIVE name")
    endif()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_ARCHIVE})
    set_property(TARGET ${target} PROPERTY ENVMAP_PACKAGE_ARCHIVE ${arg_ARCHIVE})
  endif()
  set_property(TARGET ${target} PROPERTY ENVMAP_PACKAGE_PKGCONFIG ${arg_PKGCONFIG})
  set_property(TARGET ${target} PROPERTY ENVMAP_PACKAGE_PLAIN_LIBS ${arg_PLAIN_LIBS})
  set_property(TARGET ${target} PROPERTY ENVMAP_PACKAGE_SYSTEM_LIBS ${arg_SYSTEM_LIBS})
  # Include folders named by plain paths hold the build tree's headers; the installed target
  # has include/ instead (INCLUDES DESTINATION below).
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set(wrapped "")
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "^\\$<")
        list(APPEND wrapped "${dir}")
      else()
        list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
  endif()
  # The warning options are the build's own (envmap_warnings), never a consumer's.
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    string(REGEX REPLACE "(^|;|<LINK_ONLY:)envmap_warnings" "\\1$<BUILD_INTERFACE:envmap_warnings>" links "${links}")
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
  endif()
  if(MINGW AND NOT kind STREQUAL "INTERFACE_LIBRARY")
    target_link_options(${target} INTERFACE ${ENVMAP_STATIC_RUNTIME_OPTIONS})
  endif()
  set(ENVMAP_PACKAGE_LIBRARIES ${ENVMAP_PACKAGE_LIBRARIES} ${target} PARENT_SCOPE)
  if(arg_FIND)
    set(ENVMAP_PACKAGE_LIBRARY_FINDS "${ENVMAP_PACKAGE_LIBRARY_FINDS}${arg_FIND}\n" PARENT_SCOPE)
  endif()
  if(NOT ENVMAP_INSTALL)
    return()
  endif()
  install(TARGETS ${target} EXPORT OpenGLutilsTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  if(arg_HEADERS)
    install(FILES ${arg_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${arg_HEADER_DIR}
            COMPONENT Development)
  endif()
endfunction()

# envmap_package_dependency(CODE...): lines of the config file, run before the targets load.
function(envmap_package_dependency)
  string(CONCAT code ${ARGN})
  set(ENVMAP_PACKAGE_DEPENDENCIES "${ENVMAP_PACKAGE_DEPENDENCIES}${code}\n" PARENT_SCOPE)
endfunction()

# envmap_package_bundle(IMPORTED_TARGET NAME FIND_PACKAGE_ARGS [LINKS TARGET...]
#                       [HEADERS FILE...])
# A third-party library the module links through IMPORTED_TARGET (JPEG::JPEG, PNG::PNG...).
# Linux (and a Windows build against shared or foreign libraries): the config file finds it again
# with find_dependency(FIND_PACKAGE_ARGS) ("" for a library CMake has no module for, which
# Windows builds ship only). Windows with a static archive (.a, not .dll.a): the
# archive is installed as lib/libNAME.a and its HEADERS (looked up in the target's include
# folders) into include/NAME/, and the config file defines IMPORTED_TARGET over them unless the
# consumer has it already; LINKS: the bundles it needs (PNG::PNG needs ZLIB::ZLIB). Without
# HEADERS (a library that only the module's own sources include) the archive alone is shipped.
set(ENVMAP_PACKAGE_BUNDLES "")
set(ENVMAP_PACKAGE_BUNDLE_HEADERS "")  # the bundles with an include/NAME/
function(envmap_package_bundle target name find_args)
  cmake_parse_arguments(arg "" "" "LINKS;HEADERS" ${ARGN})
  set(location "")
  foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE)
    get_target_property(location ${target} ${property})
    if(location)
      break()
    endif()
  endforeach()
  if(NOT ENVMAP_WIN32 OR NOT location MATCHES "\\.a$" OR location MATCHES "\\.dll\\.a$")
    if(NOT find_args)
      message(WARNING "envmap_package_bundle: ${location} is no static archive to ship, and the "
              "package has no look-up for ${target}: a consumer must define it")
      return()
    endif()
    envmap_package_dependency("find_dependency(${find_args})")
    set(ENVMAP_PACKAGE_DEPENDENCIES "${ENVMAP_PACKAGE_DEPENDENCIES}" PARENT_SCOPE)
    return()
  endif()
  install(FILES ${location} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME lib${name}.a
          COMPONENT Development)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  foreach(header IN LISTS arg_HEADERS)
    set(header_path "")
    foreach(dir IN LISTS dirs)
      if(EXISTS ${dir}/${header})
        set(header_path ${dir}/${header})
        break()
      endif()
    endforeach()
    if(NOT header_path)
      message(FATAL_ERROR "envmap_package_bundle: ${header} of ${target} not in ${dirs}")
    endif()
    install(FILES ${header_path} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${name}
            COMPONENT Development)
  endforeach()
  set(properties "")
  if(arg_HEADERS)
    set(properties "\n    INTERFACE_INCLUDE_DIRECTORIES \"\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_INCLUDEDIR}/${name}\"")
    set(ENVMAP_PACKAGE_BUNDLE_HEADERS ${ENVMAP_PACKAGE_BUNDLE_HEADERS} ${name} PARENT_SCOPE)
  endif()
  if(arg_LINKS)
    string(APPEND properties " INTERFACE_LINK_LIBRARIES \"${arg_LINKS}\"")
  endif()
  envmap_package_dependency(
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} STATIC IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES\n"
    "    IMPORTED_LOCATION \"\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_LIBDIR}/lib${name}.a\"${properties})\n"
    "endif()")
  set(ENVMAP_PACKAGE_DEPENDENCIES "${ENVMAP_PACKAGE_DEPENDENCIES}" PARENT_SCOPE)
  set(ENVMAP_PACKAGE_BUNDLES ${ENVMAP_PACKAGE_BUNDLES} ${name} PARENT_SCOPE)
endfunction()

# envmap_package_pkgconfig(NAME DESCRIPTION TARGET...): lib/pkgconfig/NAME.pc for a program that
# links TARGET... (the library and every packaged library it needs, in link order): Requires the
# targets' PKGCONFIG modules where the package finds its dependencies; Libs their archives, then
# the shipped bundles and the targets' SYSTEM_LIBS, then the static runtime (mingw-w64).
function(envmap_package_pkgconfig name description)
  set(requires "")
  set(libs "-L\${libdir}")
  set(cflags "-I\${includedir}")
  set(system_libs "")
  foreach(target IN LISTS ARGN)
    get_target_property(archive ${target} ENVMAP_PACKAGE_ARCHIVE)
    if(archive)
      string(APPEND libs " -l${archive}")
    endif()
    get_target_property(modules ${target} ENVMAP_PACKAGE_PKGCONFIG)
    if(modules AND NOT ENVMAP_PACKAGE_BUNDLES)
      list(APPEND requires ${modules})
    endif()
    get_target_property(plain ${target} ENVMAP_PACKAGE_PLAIN_LIBS)
    if(plain AND NOT ENVMAP_PACKAGE_BUNDLES)
      list(APPEND system_libs ${plain})
    endif()
    get_target_property(system ${target} ENVMAP_PACKAGE_SYSTEM_LIBS)
    if(system AND ENVMAP_WIN32)
      list(APPEND system_libs ${system})
    endif()
    get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
    if(NOT definitions)
      set(definitions "")
    endif()
    foreach(definition IN LISTS definitions)
      string(APPEND cflags " -D${definition}")
    endforeach()
  endforeach()
  foreach(bundle IN LISTS ENVMAP_PACKAGE_BUNDLES)
    string(APPEND libs " -l${bundle}")
  endforeach()
  foreach(bundle IN LISTS ENVMAP_PACKAGE_BUNDLE_HEADERS)
    string(APPEND cflags " -I\${includedir}/${bundle}")
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES system_libs)
  foreach(lib IN LISTS system_libs)
    string(APPEND libs " -l${lib}")
  endforeach()
  if(MINGW)
    string(APPEND libs " -static -static-libgcc -static-libstdc++")
  endif()
  string(REPLACE ";" " " requires "${requires}")
  file(RELATIVE_PATH pc_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" pc_prefix "${pc_prefix}")
  set(ENVMAP_PC_PREFIX "\${pcfiledir}/${pc_prefix}")
  set(ENVMAP_PC_NAME ${name})
  set(ENVMAP_PC_DESCRIPTION "${description}")
  set(ENVMAP_PC_REQUIRES "${requires}")
  set(ENVMAP_PC_LIBS "${libs}")
  set(ENVMAP_PC_CFLAGS "${cflags}")
  configure_file(${ENVMAP_PACKAGE_TEMPLATES}/OpenGLutils.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT Development)
endfunction()
set(ENVMAP_PACKAGE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR})

# --- What the package holds ------------------------------------------------------------------
# The module's libraries, one line each, in link order (a library before those it needs).
envmap_package_library(opengl_utils OpenGLutils ARCHIVE OpenGLutils PKGCONFIG gl glu
                       SYSTEM_LIBS glu32 opengl32 HEADERS ${PROJECT_SOURCE_DIR}/texture/include/OpenGLutils.h)
envmap_package_library(opengl_utils_texture Texture ARCHIVE OpenGLutils_texture PKGCONFIG gl
                       SYSTEM_LIBS opengl32 HEADER_DIR OpenGLutils
                       HEADERS ${PROJECT_SOURCE_DIR}/texture/include/OpenGLutils/Texture.h)
# The decoders' libraries: Linux finds libwebp and zstd through pkg-config (as the build does),
# giflib (no .pc on Debian) and zlib with CMake's modules (the bundles' lines below).
set(image_find "")
if(NOT ENVMAP_WIN32)
  set(image_find "find_dependency(PkgConfig)")
  foreach(module OpenGLutils_WEBP:libwebp OpenGLutils_WEBPDEMUX:libwebpdemux OpenGLutils_ZSTD:libzstd)
    string(REPLACE ":" ";" module ${module})
    list(GET module 0 prefix)
    list(GET module 1 name)
    string(APPEND image_find "\nif(NOT TARGET PkgConfig::${prefix})\n"
           "  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${name})\nendif()")
  endforeach()
endif()
envmap_package_library(opengl_utils_image Image ARCHIVE OpenGLutils_image
                       PKGCONFIG libjpeg libpng libwebp libwebpdemux libzstd zlib PLAIN_LIBS gif
                       HEADER_DIR OpenGLutils HEADERS ${PROJECT_SOURCE_DIR}/texture/include/OpenGLutils/Image.h
                       FIND "${image_find}")
if(ENVMAP_WIN32)
  envmap_package_library(platform win32 ARCHIVE OpenGLutils_win32 SYSTEM_LIBS gdi32 user32)
endif()
# Resources.h for RegisterResourceCopy and the embedded resources; GLHeaders.h, which
# OpenGLutils.h includes: both under include/OpenGLutils/, OpenGLutils.h alone at the top.
envmap_package_library(platform_vcl vcl ARCHIVE OpenGLutils_vcl PKGCONFIG libjpeg SYSTEM_LIBS kernel32
                       HEADER_DIR OpenGLutils
                       HEADERS ${PROJECT_SOURCE_DIR}/platform/OpenGLutils/GLHeaders.h
                               ${PROJECT_SOURCE_DIR}/platform/OpenGLutils/Resources.h)
if(NOT ENVMAP_WIN32)
  # The classic library's message box shows through SDL2's (no window or event code of SDL's).
  # Looked up without requiring it: only a program that links the classic library needs SDL2's
  # development files (CMake's generate step names PkgConfig::SDL2 as missing for it alone,
  # from OpenGLutils::services' link interface); one that links
  # OpenGLutils::Image or OpenGLutils::Texture does not.
  envmap_package_library(platform_services services ARCHIVE OpenGLutils_services PKGCONFIG sdl2
    FIND "find_dependency(PkgConfig)\nif(NOT TARGET PkgConfig::SDL2)\n  pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)\nendif()")
  envmap_package_library(platform_gl gl PKGCONFIG gl)
else()
  # PrintableText for the tools' lines; the message boxes are Windows' own.
  envmap_package_library(platform_services services ARCHIVE OpenGLutils_services)
endif()

# The rest is the install rules: left out where envmap is a part of another project
# (add_subdirectory, FetchContent), whose targets link the libraries above as they are.
if(NOT ENVMAP_INSTALL)
  return()
endif()

# The third-party libraries, each once (Windows: the archives shipped, in link order).
envmap_package_bundle(PNG::PNG png PNG LINKS ZLIB::ZLIB HEADERS png.h pngconf.h pnglibconf.h)
envmap_package_bundle(ZLIB::ZLIB z ZLIB HEADERS zlib.h zconf.h)
envmap_package_bundle(JPEG::JPEG jpeg JPEG HEADERS jpeglib.h jconfig.h jmorecfg.h jerror.h)
# The decoders' own: the archives alone, as no public header includes theirs.
envmap_package_bundle(GIF::GIF gif GIF)
if(ENVMAP_WIN32)
  envmap_package_bundle(WebP::webpdemux webpdemux "" LINKS WebP::webp)
  envmap_package_bundle(WebP::webp webp "")
  envmap_package_bundle(zstd::libzstd_static zstd "")
endif()
if(ENVMAP_WIN32)
  envmap_package_dependency("find_dependency(OpenGL)")
else()
  envmap_package_dependency("set(OpenGL_GL_PREFERENCE GLVND)\nfind_dependency(OpenGL COMPONENTS OpenGL)")
endif()
set(ENVMAP_PACKAGE_DEPENDENCIES "${ENVMAP_PACKAGE_DEPENDENCIES}${ENVMAP_PACKAGE_LIBRARY_FINDS}")

envmap_package_pkgconfig(OpenGLutils "BMP, JPEG, PNG and TGA images into mipmapped OpenGL textures"
                         ${ENVMAP_PACKAGE_LIBRARIES})
# The two libraries of the modern interface, each with what it links and no more (no SDL2).
set(image_parts opengl_utils_image)
envmap_package_pkgconfig(OpenGLutils-Image "Images decoded into pixels, without GL"
                         ${image_parts})
set(texture_parts opengl_utils_texture ${image_parts})
if(NOT ENVMAP_WIN32)
  list(APPEND texture_parts platform_gl)
endif()
envmap_package_pkgconfig(OpenGLutils-Texture "Images into OpenGL textures in any kind of context"
                         ${texture_parts})

# --- The CMake package -----------------------------------------------------------------------
install(EXPORT OpenGLutilsTargets NAMESPACE OpenGLutils:: DESTINATION ${ENVMAP_CMAKE_DIR}
        COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OpenGLutilsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfig.cmake INSTALL_DESTINATION ${ENVMAP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
set(embedding ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
if(ENVMAP_WIN32)
  set(embedding ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake ${CMAKE_CURRENT_LIST_DIR}/Win32Resources.cmake)
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfigVersion.cmake ${embedding}
        DESTINATION ${ENVMAP_CMAKE_DIR} COMPONENT Development)

# --- The programs ----------------------------------------------------------------------------
install(TARGETS texdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(TARGETS envmap RUNTIME DESTINATION ${ENVMAP_DEMO_DIR} COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/data/Reflect.jpg ${PROJECT_SOURCE_DIR}/data/ReflectCube.jpg
              ${PROJECT_SOURCE_DIR}/data/BG.jpg
        DESTINATION ${ENVMAP_DEMO_DIR} COMPONENT Runtime)
if(NOT ENVMAP_DEMO_DIR STREQUAL CMAKE_INSTALL_BINDIR)
  # bin/envmap -> ../lib/envmap/envmap: the demo finds its images by its own file, links followed.
  file(RELATIVE_PATH target_path ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_BINARY_DIR}/${ENVMAP_DEMO_DIR}/envmap)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/envmap\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${target_path}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${target_path}\")" COMPONENT Runtime)
endif()
# The licence, where a prefix keeps its documentation (share/doc/envmap), with each component.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)

if(NOT ENVMAP_WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Deb.cmake)
endif()
