# Deb.cmake - the Debian packages (CPack's DEB generator, `make deb`), one of each install
# component: envmap (Runtime: the demo with its images, texdump, the readme and licence) and
# libopenglutils-dev (Development: headers, static libraries, CMake and pkg-config files).
# Included by Package.cmake on Linux. Each package has /usr/share/doc/NAME/copyright (the MIT
# licence, machine-readable) and changelog.gz; nothing lies outside /usr. The program's Depends
# come from dpkg-shlibdeps (the libraries it links, at the versions this system builds against),
# the -dev package's are the -dev packages of the libraries its archives need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME envmap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the envmap authors")
# The Maintainer field: a placeholder address until the project has one of its own to give.
set(ENVMAP_MAINTAINER "the envmap authors <envmap@example.org>" CACHE STRING
    "The Debian packages' Maintainer: NAME <ADDRESS>")
set(CPACK_PACKAGE_CONTACT "${ENVMAP_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb, as Debian names them
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME envmap)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "environment-mapping OpenGL demo\n"
    "A chrome cube, cylinder, disk, sphere, cone or partial disk mirroring a sky and\n"
    "mountains, in front of a picture of the same world, at 640 x 480, turned with the\n"
    "arrow keys. With texdump, which loads a BMP, JPEG, PNG or TGA image as the demo\n"
    "loads its textures and prints what OpenGL made of it.")
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION ${CPACK_COMPONENT_RUNTIME_DESCRIPTION})

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libopenglutils-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# What its archives link (GL, GLU, libjpeg, libpng, giflib, libwebp, zstd, zlib, SDL2 for the
# message box) and what its CMake package finds them with (pkg-config for SDL2, libwebp, zstd).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libgl-dev, libglu1-mesa-dev | libglu-dev, libjpeg-dev, libpng-dev, libgif-dev, libwebp-dev, "
    "libzstd-dev, zlib1g-dev, libsdl2-dev, pkgconf | pkg-config")
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS cmake)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "BMP, JPEG, PNG and TGA images into mipmapped OpenGL textures (development)\n"
    "OpenGLutils, the texture loader of the envmap demo: LoadTextureImage reads an image\n"
    "from a file, from memory or from resources linked into the program and uploads it as\n"
    "a mipmapped OpenGL texture. Static libraries, OpenGLutils.h, a CMake package\n"
    "(find_package(OpenGLutils)) and a pkg-config file (OpenGLutils).")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION ${CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION})

# copyright and changelog.gz of each package, into its own documentation folder. Installed with
# the component only when it is named (CPack, cmake --install --component), not by a plain
# cmake --install, whose prefix has share/doc/envmap/LICENSE.
# The changelog's date is the last commit's (SOURCE_DATE_EPOCH, which make-dist and make deb
# set), so the same commit gives the same files.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time)
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(deb_copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
find_program(ENVMAP_GZIP gzip)
foreach(component Runtime Development)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/deb/${package})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: envmap\n\n"
       "Files: *\n"
       "Copyright: ${deb_copyright_holder}\n"
       "License: MIT\n\n"
       "License: MIT\n ${licence}\n")
  file(WRITE ${dir}/changelog
       "${package} (${PROJECT_VERSION}-1) unstable; urgency=medium\n\n"
       "  * envmap ${PROJECT_VERSION}.\n\n"
       " -- ${CPACK_PACKAGE_CONTACT}  ${deb_date}\n")
  if(ENVMAP_GZIP)
    execute_process(COMMAND ${ENVMAP_GZIP} -9nf ${dir}/changelog)
    install(FILES ${dir}/copyright ${dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
include(CPack)
