# Runs the player once in a fresh work folder, as a link there so that its save folder is the
# check's own too, and checks its exit status and output.
# -DPLAYER= -DSTATUS= -DREGEX= -DWORK= -DARGS=a;b;c -DFIXTURES= (the build's fixtures folder),
# and -DONCE=1 when the output must hold REGEX exactly once. Every argument that names a file in
# FIXTURES must be there: a row about a missing file names one elsewhere.
include(${CMAKE_CURRENT_LIST_DIR}/check_runs.cmake)
expect_built(player_hd ${PLAYER})
foreach(a ${ARGS})
  string(FIND "${a}" "${FIXTURES}/" at)
  if(at EQUAL 0)
    expect_built(vsk_fixtures ${a})
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
link_into(${WORK} ${PLAYER})
get_filename_component(name ${PLAYER} NAME)
execute_process(COMMAND ${WORK}/${name} ${ARGS} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${vsk_run_limit})
message("${out}")
if(NOT rc STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${rc}, expected ${STATUS}")
endif()
if(NOT out MATCHES "${REGEX}")
  message(FATAL_ERROR "output does not match: ${REGEX}")
endif()
if(ONCE)
  string(REGEX MATCHALL "${REGEX}" hits "${out}")
  list(LENGTH hits n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "output holds ${REGEX} ${n} times, expected once")
  endif()
endif()
