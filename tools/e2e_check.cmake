# Runs the player once in a fresh work folder and checks its exit status and output.
# -DPLAYER= -DSTATUS= -DREGEX= -DWORK= -DARGS=a;b;c, and -DONCE=1 when the output must hold
# REGEX exactly once.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PLAYER} ${ARGS} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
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
