# Runs a tool once and checks its exit status and output.
# -DSTATUS= -DREGEX= -DTARGET= (the target that builds the program) -DARGS=program;a;b;c
include(${CMAKE_CURRENT_LIST_DIR}/check_runs.cmake)
list(GET ARGS 0 program)
expect_built(${TARGET} ${program})
execute_process(COMMAND ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${vsk_run_limit})
message("${out}")
if(NOT rc STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${rc}, expected ${STATUS}")
endif()
if(NOT out MATCHES "${REGEX}")
  message(FATAL_ERROR "output does not match: ${REGEX}")
endif()
