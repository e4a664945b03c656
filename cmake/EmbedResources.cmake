# envmap_embed_resources(target NAME TYPE FILE [NAME TYPE FILE]...)
# Turns each FILE into a C++ array at build time and links it into target, registered at
# start-up as the resource (NAME, TYPE).
# The Win32 program has real resources, compiled from a resource script.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Win32Resources.cmake)
  return()
endif()

# A cache entry, so that the function finds the script from any directory: a project that takes
# envmap in with add_subdirectory calls it from its own.
set(ENVMAP_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake CACHE INTERNAL "embed_file.cmake")

# target must be an executable (or a shared or object library): the generated files register
# themselves from static constructors, which a static library's link would drop.
function(envmap_embed_resources target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY" OR kind STREQUAL "INTERFACE_LIBRARY")
    message(FATAL_ERROR "envmap_embed_resources: ${target} is a ${kind}; embed into the executable")
  endif()
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR rest "${count} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "envmap_embed_resources: expected NAME TYPE FILE triples")
  endif()
  set(index 0)
  while(index LESS count)
    list(GET args ${index} name)
    math(EXPR i1 "${index} + 1")
    math(EXPR i2 "${index} + 2")
    list(GET args ${i1} type)
    list(GET args ${i2} file)
    get_filename_component(file "${file}" ABSOLUTE)
    string(MAKE_C_IDENTIFIER "${target}_${index}_${name}_${type}" ident)  # index: names may clash
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ident}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${name} -DTYPE=${type}
              -DIDENT=${ident} -P ${ENVMAP_EMBED_SCRIPT}
      DEPENDS ${file} ${ENVMAP_EMBED_SCRIPT}
      COMMENT "Embedding ${file} as resource ${name} of type ${type}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
    math(EXPR index "${index} + 3")
  endwhile()
endfunction()
