# The program's three layers, each its own object library:
#   vsk_runtime  runtime/ (core, cdrtos, media): stands alone
#   vsk_game     game/ and intro/: stands on the runtime
#   vsk_host     host/: stands on the runtime
# Everything is linked only with the layers it may use (vsk_link_layers), and every object
# of a layer goes in, so a call from one layer into one above it fails to link. The include
# lines are checked the same way by scripts/checks/layers.

# vsk_layer(NAME DIRS...): vsk_NAME from every source below the folders except tests
# (*_test.cpp), test helpers (*_harness.cpp, in vsk_NAME_harness), program mains
# (main_*.cpp) and the other platform's layer. The layer's test folders are kept in
# VSK_TEST_DIRS_NAME (a global property).
function(vsk_layer name)
  cmake_parse_arguments(L "" "" "DIRS" ${ARGN})
  set(sources)
  set(harness ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set(test_dirs)
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(f ${found})
      if(f MATCHES "_test\\.cpp$")
        get_filename_component(d ${f} DIRECTORY)
        list(APPEND test_dirs ${d})
      elseif(f MATCHES "_harness\\.cpp$")
        list(APPEND harness ${f})
      elseif(f MATCHES "/main_[a-z_]+\\.cpp$")
      elseif(f MATCHES "/host/win32/" AND NOT WIN32)
      elseif(f MATCHES "/host/posix/" AND WIN32)
      else()
        list(APPEND sources ${f})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES test_dirs)
  add_library(vsk_${name} OBJECT ${sources})
  target_include_directories(vsk_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_property(GLOBAL PROPERTY VSK_TEST_DIRS_${name} "${test_dirs}")
  if(VSK_TESTS AND NOT WIN32)
    add_library(vsk_${name}_harness OBJECT ${harness})
    target_link_libraries(vsk_${name}_harness PUBLIC vsk_${name})
    target_compile_definitions(vsk_${name}_harness PRIVATE
      VSK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VSK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# The layers each layer may use, itself included.
set(VSK_USES_runtime runtime)
set(VSK_USES_game runtime game)
set(VSK_USES_host runtime host)

# vsk_link_layers(TARGET LAYERS...): links the target with the layers' objects.
function(vsk_link_layers target)
  foreach(layer ${ARGN})
    target_link_libraries(${target} PRIVATE vsk_${layer})
  endforeach()
endfunction()
