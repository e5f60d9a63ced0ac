# The globals headers of the game and the intro module: tools/gen_globals turns each table
# into a header of views in the build tree. The tool is built with the build machine's own
# compiler, so the cross build runs it too.
find_program(VSK_HOST_CXX NAMES g++ c++ clang++ REQUIRED)
set(VSK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VSK_GEN_GLOBALS ${CMAKE_BINARY_DIR}/host-tools/gen_globals)
add_custom_command(OUTPUT ${VSK_GEN_GLOBALS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
  COMMAND ${VSK_HOST_CXX} -std=c++17 -O1 -o ${VSK_GEN_GLOBALS} ${CMAKE_SOURCE_DIR}/tools/gen_globals.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_globals.cpp
  COMMENT "Building gen_globals" VERBATIM)

set(vsk_globals_headers)
# vsk_globals_header(TABLE HEADER BASE): HEADER (under generated/) from TABLE, with views
# based on register A<BASE>.
function(vsk_globals_header table header base)
  add_custom_command(OUTPUT ${VSK_GENERATED_DIR}/${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VSK_GENERATED_DIR}/game ${VSK_GENERATED_DIR}/intro
    COMMAND ${VSK_GEN_GLOBALS} ${CMAKE_SOURCE_DIR}/${table} ${VSK_GENERATED_DIR}/${header} --base ${base}
    DEPENDS ${VSK_GEN_GLOBALS} ${CMAKE_SOURCE_DIR}/${table}
    COMMENT "Generating ${header} from ${table}" VERBATIM)
  set(vsk_globals_headers ${vsk_globals_headers} ${VSK_GENERATED_DIR}/${header} PARENT_SCOPE)
endfunction()

vsk_globals_header(game/globals.table game/globals.h 5)
if(EXISTS ${CMAKE_SOURCE_DIR}/intro/globals.table)
  vsk_globals_header(intro/globals.table intro/intro_globals.h 6)
endif()
add_custom_target(vsk_globals DEPENDS ${vsk_globals_headers})
