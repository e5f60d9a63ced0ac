# scripts/play on a disc image, with the player built already: a copy of it in WORK/build, the
# script called from WORK/caller with the image's and the build folder's paths relative to that
# folder (neither leads anywhere from the repository's root).
#   cmake -DPLAY=scripts/play -DPLAYER=... -DWAV_CHECK=... -DDISC=... -DWORK=... -P play_check.cmake
#   - the defaults, but for the field limit: a dump every 60 fields and the WAV in the run folder;
#   - the user's --dump and --wav over the defaults, the WAV written in the caller's folder and
#     no empty default WAV left in the run folder, unless the user's --wav names that file;
#   - a missing image, a bad option, --demo with an image: the status and the message.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/build ${WORK}/caller)
file(COPY ${PLAYER} DESTINATION ${WORK}/build)
file(RELATIVE_PATH image ${WORK}/caller ${DISC})
set(run ${WORK}/build/disc-run)

# play(STATUS REGEX args...): the script's exit status and output.
function(play status regex)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VSK_PLAY_BUILD_DIR=../build ${PLAY} ${ARGN}
    WORKING_DIRECTORY ${WORK}/caller RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
  if(NOT rc STREQUAL status)
    message(FATAL_ERROR "scripts/play ${ARGN}: exit status ${rc}, expected ${status}\n${out}")
  endif()
  if(NOT out MATCHES "${regex}")
    message(FATAL_ERROR "scripts/play ${ARGN}: output does not match ${regex}\n${out}")
  endif()
  if(NOT status EQUAL 0 AND out MATCHES "Run done")
    message(FATAL_ERROR "scripts/play ${ARGN}: a summary after a failed run\n${out}")
  endif()
endfunction()

# ran(FIELDS DUMP WAV): the run ended at FIELDS, with a dump every DUMP fields and no other, and
# WAV (a finished WAV) holds the sound of all fields but the last, 735 frames of 4 bytes each.
function(ran fields dump wav)
  file(GLOB made RELATIVE ${run}/saves_hd ${run}/saves_hd/frame_*.bmp)
  set(want "")
  foreach(f RANGE ${dump} ${fields} ${dump})
    string(LENGTH "${f}" n)
    math(EXPR pad "6 - ${n}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND want frame_${zeros}${f}.bmp)
  endforeach()
  list(SORT made)
  if(NOT made STREQUAL want)
    message(FATAL_ERROR "frame dumps ${made}, expected ${want}")
  endif()
  file(STRINGS ${run}/saves_hd/quarnel.log limit REGEX "^reached ${fields} fields, exiting$")
  if(NOT limit)
    message(FATAL_ERROR "the log does not end at field ${fields}")
  endif()
  execute_process(COMMAND ${WAV_CHECK} header ${wav} RESULT_VARIABLE rc OUTPUT_VARIABLE res ERROR_VARIABLE res)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${res}")
  endif()
  file(SIZE ${wav} bytes)
  math(EXPR low "44 + (${fields} - 2) * 735 * 4")
  math(EXPR high "44 + ${fields} * 735 * 4")
  if(bytes LESS low OR bytes GREATER high)
    message(FATAL_ERROR "${wav} holds ${bytes} bytes, not the sound of about ${fields} fields")
  endif()
endfunction()

play(0 "Run done: 240 fields.*${run}/saves_hd/frame_.*${run}/disc.wav" ${image} --frames 240)
ran(240 60 ${run}/disc.wav)

play(0 "Run done: 300 fields.*one every 100 fields.*${WORK}/caller/sound.wav"
  --frames 120 --dump 50 --wav first.wav ${image} --frames 300 --dump 100 --wav sound.wav)
ran(300 100 ${WORK}/caller/sound.wav)
if(EXISTS ${run}/disc.wav)
  message(FATAL_ERROR "the default ${run}/disc.wav is left beside the user's --wav")
endif()
# The user's --wav naming the default file by a path of its own: the sound is kept there.
play(0 "Run done: 120 fields" ${image} --frames 120 --wav ../build/disc-run/disc.wav)
ran(120 60 ${run}/disc.wav)

play(1 "Could not find the Vaskerel disc image" no_such.bin --frames 60)
play(2 "bad value 'xyz' for --frames" ${image} --frames xyz)
play(2 "--demo runs the demo disc and takes no image" --demo ${image})
play(2 "--demo runs the demo disc and takes no image" ${image} --demo)
