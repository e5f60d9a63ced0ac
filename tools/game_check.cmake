# The translated game on its scenario disc, headless, in fresh folders of its own.
#   cmake -DPLAYER=... -DDISC=... -DWORK=... -DSCRIPT=... -DCHECK=run|snapshot -P game_check.cmake
#   run       start-up, the intro, the title, the menu, the new game's sequence, the world map,
#             where the cursor walks onto place 0 and picks it, and its playfield, where the
#             hero walks and thrusts his sword: the exit status, the log, the frames of the
#             intro, the title, the menu, the sequence, the map and the hero on the playfield,
#             and the title's and the map's music in the WAV dump (read back by sox);
#   snapshot  a state saved on the playfield and loaded 60 fields later gives the same next
#             120 fields as the run that went on.
set(fields 1100)
get_filename_component(name ${PLAYER} NAME)

# run(FOLDER OUTVAR args...): the player in WORK/FOLDER; its output in OUTVAR.
function(run folder outvar)
  file(REMOVE_RECURSE ${WORK}/${folder})
  file(MAKE_DIRECTORY ${WORK}/${folder})
  file(COPY ${PLAYER} DESTINATION ${WORK}/${folder})
  execute_process(COMMAND ${WORK}/${folder}/${name} --headless --no-update --frames ${fields} ${ARGN} ${DISC}
    WORKING_DIRECTORY ${WORK}/${folder} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${folder}: the player exited with ${rc}\n${out}\n${err}")
  endif()
  set(${outvar} "${out}${err}" PARENT_SCOPE)
endfunction()

function(frame_hash folder field outvar)
  string(LENGTH "${field}" n)
  math(EXPR pad "6 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(f ${WORK}/${folder}/saves_hd/frame_${zeros}${field}.bmp)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "no frame dump for field ${field} in ${WORK}/${folder}")
  endif()
  file(SHA256 ${f} h)
  set(${outvar} ${h} PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "run")
  run(run out --dump 60 --wav ${WORK}/run/game.wav --script ${SCRIPT})
  file(READ ${WORK}/run/saves_hd/quarnel.log log)
  foreach(line "main module 'cdi_mirvo' at 100000" "F\\$Fork 'vev_orored' -> pid 2" "child pid 2 exited \\(0\\)"
               "I\\$Open 'vsk_world' mode 1" "I\\$Open 'vsk_anim' mode 1" "I\\$Open 'vsk_music' mode 1"
               "reached ${fields} fields, exiting")
    if(NOT log MATCHES "${line}")
      message(FATAL_ERROR "the log lacks '${line}':\n${log}")
    endif()
  endforeach()
  # The intro (field 240), the title (300), the menu (420), the new game's sequence (540),
  # the world map (660), the playfield with the hero standing (900), walked right (960) and
  # back left (1020), the sword's thrust (1080): each picture apart from the one before it.
  set(previous "")
  foreach(field 240 300 420 540 660 900 960 1020 1080)
    frame_hash(run ${field} h)
    if(h STREQUAL previous)
      message(FATAL_ERROR "the frame of field ${field} is the one before it: the game did not move on")
    endif()
    set(previous ${h})
  endforeach()
  # The title's music (fields 330 to 510) and the map's (570 to 690) at 60 fields a second.
  foreach(window "5.5 3" "9.5 2")
    separate_arguments(w UNIX_COMMAND "${window}")
    execute_process(COMMAND sox ${WORK}/run/game.wav -n trim ${w} stat
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE stat)
    if(NOT rc EQUAL 0 OR NOT stat MATCHES "RMS +amplitude: +([0-9.]+)")
      message(FATAL_ERROR "sox does not read the WAV dump (${rc}):\n${stat}")
    endif()
    if(CMAKE_MATCH_1 LESS 0.01)
      message(FATAL_ERROR "no music from ${window} s on in the WAV dump:\n${stat}")
    endif()
  endforeach()
elseif(CHECK STREQUAL "snapshot")
  # Saved at field 880, the hero standing on the playfield; the other run walks him left for
  # 30 fields, loads the state at 940 and, given the same walk right 60 fields later, must
  # show from then on what the first run showed after 880.
  set(fields 1000)
  run(went-on out_on --dump 10 --script ${SCRIPT},880:S)
  # The first run's walk from 900, 60 fields later in the second.
  string(REPLACE ",900:R:60,1000:L:60,1064:1:3" "" base "${SCRIPT}")
  set(fields 1060)
  run(loaded out_loaded --dump 10 --script ${base},880:S,890:L:30,940:W,960:R:60)
  foreach(k RANGE 10 120 10)
    math(EXPR on "880 + ${k}")
    math(EXPR again "940 + ${k}")
    frame_hash(went-on ${on} a)
    frame_hash(loaded ${again} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${k} fields after the load the frame differs from the run that went on")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown CHECK '${CHECK}'")
endif()
