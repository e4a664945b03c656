# envmap_add_checked_module(NAME): a static library holding the texture module's sources with its
# GL upload replaced by the checking stand-in (check_upload.cpp), plus the harness (harness.cpp).
# The source list is taken from the opengl_utils target, so new module files come along.
set(ENVMAP_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(envmap_add_checked_module name)
  get_target_property(srcs opengl_utils SOURCES)
  get_target_property(dir opengl_utils SOURCE_DIR)
  get_target_property(libs opengl_utils LINK_LIBRARIES)
  set(module)
  foreach(src IN LISTS srcs)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    if(NOT src MATCHES "/upload\\.cpp$")
      list(APPEND module "${src}")
    endif()
  endforeach()
  add_library(${name} STATIC ${module} ${ENVMAP_FUZZ_DIR}/check_upload.cpp ${ENVMAP_FUZZ_DIR}/harness.cpp)
  target_include_directories(${name} PUBLIC ${dir} ${ENVMAP_FUZZ_DIR})
  target_link_libraries(${name} PUBLIC ${libs})
  target_link_libraries(${name} PRIVATE envmap_warnings)
endfunction()
