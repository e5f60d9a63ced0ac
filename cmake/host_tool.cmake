# vsk_host_tool(NAME SOURCES...): a program that runs during the build (a generator). It is
# built for the machine doing the build, also when the rest is cross-built for Windows (then
# as a small project of its own, with this machine's compiler). Afterwards VSK_TOOL_NAME holds
# the program's path and VSK_TOOL_NAME_TARGET the target to depend on, for add_custom_command.
function(vsk_host_tool name)
  set(sources)
  foreach(s ${ARGN})
    get_filename_component(s ${s} ABSOLUTE)
    list(APPEND sources ${s})
  endforeach()
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${sources})
    set(VSK_TOOL_${name} $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(VSK_TOOL_${name}_TARGET ${name} PARENT_SCOPE)
    return()
  endif()
  include(ExternalProject)
  set(dir ${CMAKE_BINARY_DIR}/host-tools/${name})
  string(REPLACE ";" "|" list "${sources}")
  ExternalProject_Add(${name}_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host_tool
    BINARY_DIR ${dir}
    LIST_SEPARATOR |
    CMAKE_ARGS -DTOOL_NAME=${name} -DTOOL_SOURCES=${list} -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${dir}/${name})
  set(VSK_TOOL_${name} ${dir}/${name} PARENT_SCOPE)
  set(VSK_TOOL_${name}_TARGET ${name}_build PARENT_SCOPE)
endfunction()
