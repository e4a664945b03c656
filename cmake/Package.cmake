# Install rules and the package: `cmake --install BUILD --prefix P` puts the demo with its images,
# texdump, the texture module's libraries and headers, a CMake package config and a pkg-config
# file into P. A consumer then needs three lines:
#   find_package(OpenGLutils CONFIG REQUIRED)
#   add_executable(app app.cpp)
#   target_link_libraries(app PRIVATE OpenGLutils::OpenGLutils)
# and may embed its own images with envmap_embed_resources(app NAME TYPE FILE ...).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ENVMAP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OpenGLutils)

set_target_properties(opengl_utils PROPERTIES OUTPUT_NAME OpenGLutils EXPORT_NAME OpenGLutils)
set_target_properties(platform_services PROPERTIES OUTPUT_NAME OpenGLutils_services EXPORT_NAME services)
set_target_properties(platform_vcl PROPERTIES OUTPUT_NAME OpenGLutils_vcl EXPORT_NAME vcl)
set_target_properties(platform_gl PROPERTIES EXPORT_NAME gl)
set_target_properties(opengl_utils_image PROPERTIES OUTPUT_NAME OpenGLutils_image EXPORT_NAME Image)
set_target_properties(opengl_utils_texture PROPERTIES OUTPUT_NAME OpenGLutils_texture EXPORT_NAME Texture)

install(TARGETS opengl_utils opengl_utils_texture opengl_utils_image platform_services platform_vcl platform_gl
        EXPORT OpenGLutilsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# OpenGLutils.h and what it includes; Vcl.h for RegisterResourceCopy and the embedded resources.
install(FILES ${PROJECT_SOURCE_DIR}/texture/OpenGLutils.h ${PROJECT_SOURCE_DIR}/platform/GLHeaders.h
              ${PROJECT_SOURCE_DIR}/platform/Vcl.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/texture/OpenGLutils/Image.h ${PROJECT_SOURCE_DIR}/texture/OpenGLutils/Texture.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OpenGLutils)
install(EXPORT OpenGLutilsTargets NAMESPACE OpenGLutils:: DESTINATION ${ENVMAP_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OpenGLutilsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfig.cmake INSTALL_DESTINATION ${ENVMAP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutilsConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake
        DESTINATION ${ENVMAP_CMAKE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/OpenGLutils.pc.in ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutils.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OpenGLutils.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The programs; the demo finds its two images in its working folder, as in the build tree.
install(TARGETS envmap texdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/Reflect.jpg ${PROJECT_SOURCE_DIR}/data/BG.jpg
        DESTINATION ${CMAKE_INSTALL_BINDIR})
# The licence, where a prefix keeps its documentation (share/doc/envmap).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
