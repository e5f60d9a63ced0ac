# scripts/play with the player built already: it, the two discs and the game's input scripts
# in WORK/build, the script called from WORK/caller with the image's and the build
# folder's paths relative to that folder (neither leads anywhere from the repository's root).
#   cmake -DPLAY=scripts/play -DPLAYER=... -DWAV_CHECK=... -DDISC=... -DDEMO_DISC=...
#     -DGAME_SCRIPT=... -DSCROLL_SCRIPT=... -DWORK=... -P play_check.cmake
#   - the defaults, but for the field limit: a dump every 60 fields and the WAV in the run folder;
#   - the user's --dump and --wav over the defaults, the WAV written in the caller's folder and
#     no empty default WAV left in the run folder, unless the user's --wav names that file;
#   - a missing image, a bad option, --demo with an image: the status and the message;
#   - refused in one line, before anything runs: a field limit of 0, options without an image,
#     a build folder that does not hold what the run needs;
#   - the game's runs and the demo: the paths they print are absolute and lead to their output.
# WORK may hold characters that regular expressions and globs read as their own (+ ( [ ?).
include(${CMAKE_CURRENT_LIST_DIR}/check_runs.cmake)
expect_built(player_hd ${PLAYER})
expect_built(wav_check ${WAV_CHECK})
expect_built(vsk_game_disc ${DISC})
expect_built(vsk_demo_disc ${DEMO_DISC})
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/build/fixtures" "${WORK}/caller" "${WORK}/empty")
link_into("${WORK}/build" "${PLAYER}")
link_into("${WORK}/build/fixtures" "${DISC}" "${DEMO_DISC}")
file(WRITE "${WORK}/build/CMakeCache.txt"
  "VSK_GAME_SCRIPT:INTERNAL=${GAME_SCRIPT}\nVSK_SCROLL_SCRIPT:INTERNAL=${SCROLL_SCRIPT}\n")
file(RELATIVE_PATH image "${WORK}/caller" "${DISC}")
set(run "${WORK}/build/disc-run")
set(build_dir ../build)

# literal(VAR TEXT): TEXT as a regular expression that matches it alone.
function(literal var text)
  string(REGEX REPLACE "([][+.*?()^$|\\\\{}])" "\\\\\\1" re "${text}")
  set(${var} "${re}" PARENT_SCOPE)
endfunction()
# pattern(VAR TEXT): TEXT as a glob that matches it alone.
function(pattern var text)
  string(REGEX REPLACE "([][?*])" "[\\1]" glob "${text}")
  set(${var} "${glob}" PARENT_SCOPE)
endfunction()
literal(run_re "${run}")
literal(work_re "${WORK}")

# play(STATUS REGEX args...): the script's exit status and output, with VSK_PLAY_BUILD_DIR set
# to build_dir.
function(play status regex)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VSK_PLAY_BUILD_DIR=${build_dir} ${PLAY} ${ARGN}
    WORKING_DIRECTORY ${WORK}/caller RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT ${vsk_run_limit})
  if(NOT rc STREQUAL status)
    fail("scripts/play ${ARGN}: exit status ${rc}, expected ${status}\n${out}")
  endif()
  if(NOT out MATCHES "${regex}")
    fail("scripts/play ${ARGN}: output does not match ${regex}\n${out}")
  endif()
  if(NOT status EQUAL 0 AND out MATCHES "Run done")
    fail("scripts/play ${ARGN}: a summary after a failed run\n${out}")
  endif()
  set(play_out "${out}" PARENT_SCOPE)
endfunction()

# ran(FIELDS DUMP WAV): the run ended at FIELDS, with a dump every DUMP fields and no other, and
# WAV (a finished WAV) holds the sound of all fields but the last, 735 frames of 4 bytes each.
function(ran fields dump wav)
  pattern(glob "${run}")
  file(GLOB made RELATIVE "${run}/saves_hd" "${glob}/saves_hd/frame_*.bmp")
  set(want "")
  foreach(f RANGE ${dump} ${fields} ${dump})
    string(LENGTH "${f}" n)
    math(EXPR pad "6 - ${n}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND want frame_${zeros}${f}.bmp)
  endforeach()
  list(SORT made)
  if(NOT made STREQUAL want)
    fail("frame dumps ${made}, expected ${want}")
  endif()
  file(STRINGS "${run}/saves_hd/quarnel.log" limit REGEX "^reached ${fields} fields, exiting$")
  if(NOT limit)
    fail("the log does not end at field ${fields}")
  endif()
  execute_process(COMMAND ${WAV_CHECK} header ${wav} RESULT_VARIABLE rc OUTPUT_VARIABLE res ERROR_VARIABLE res)
  if(NOT rc EQUAL 0)
    fail("${res}")
  endif()
  file(SIZE ${wav} bytes)
  math(EXPR low "44 + (${fields} - 2) * 735 * 4")
  math(EXPR high "44 + ${fields} * 735 * 4")
  if(bytes LESS low OR bytes GREATER high)
    fail("${wav} holds ${bytes} bytes, not the sound of about ${fields} fields")
  endif()
endfunction()

play(0 "Run done: 240 fields.*${run_re}/saves_hd/frame_.*${run_re}/disc.wav" ${image} --frames 240)
ran(240 60 ${run}/disc.wav)

play(0 "Run done: 300 fields.*one every 100 fields.*${work_re}/caller/sound.wav"
  --frames 120 --dump 50 --wav first.wav ${image} --frames 300 --dump 100 --wav sound.wav)
ran(300 100 ${WORK}/caller/sound.wav)
# Only the last --wav is made.
foreach(wav "${run}/disc.wav" "${WORK}/caller/first.wav")
  if(EXISTS "${wav}")
    fail("${wav} is made beside the user's last --wav")
  endif()
endforeach()
# The summary names only what the run made: no frames before the first dump.
play(0 "Run done: 30 fields" ${image} --frames 30)
if(play_out MATCHES "frames \\(")
  fail("scripts/play ${image} --frames 30 names frames it did not make\n${play_out}")
endif()
# The user's --wav naming the default file by a path of its own: the sound is kept there.
play(0 "Run done: 120 fields" ${image} --frames 120 --wav ../build/disc-run/disc.wav)
ran(120 60 ${run}/disc.wav)

# A run that fails leaves no default WAV: a start that never ran makes none, and one that
# failed before its first sound leaves it a header alone, which is not kept.
play(1 "Could not find the Vaskerel disc image" no_such.bin --frames 60)
if(EXISTS "${run}/disc.wav")
  fail("a start that found no image left ${run}/disc.wav")
endif()
play(1 "FATAL: interpreter: unsupported opcode" ${image} --interp --frames 60)
if(EXISTS "${run}/disc.wav")
  fail("a run that failed before its first sound left ${run}/disc.wav")
endif()
play(2 "bad value 'xyz' for --frames" ${image} --frames xyz)
play(2 "--demo runs the demo disc and takes no image" --demo ${image})
play(2 "--demo runs the demo disc and takes no image" ${image} --demo)

# Refused in one line and with status 2, with nothing run: a run that would never end, since
# a headless run has no window to close (a limit given last wins, in any spelling of 0);
# options without an image, which the player would take for a search from the run folder.
file(REMOVE_RECURSE "${run}")
function(refused regex)
  play(2 "^scripts/play: [^\n]*${regex}[^\n]*\n$" ${ARGN})
  if(EXISTS "${run}")
    fail("scripts/play ${ARGN}: refused, but ${run} was made")
  endif()
endfunction()
refused("--frames 0 would run without end" ${image} --frames 0)
refused("--frames 0 would run without end" --frames 0 ${image})
refused("--frames 00 would run without end" ${image} --frames 240 --dump 0 --frames 00)
refused("--frames -0 would run without end" ${image} --frames -0)
set(none "no disc image was given \\(scripts/play IMAGE \\[options\\]\\)\\.")
refused("${none}" --frames 10)
refused("${none}" --headless --wav sound.wav --script 60:1)
refused("${none}" --frames)

# A build folder that does not hold what the run needs: one line naming what it must hold, and
# no run folder left in it.
set(needs "must be a native build folder holding")
set(build_dir ../empty)
refused("${needs} CMakeCache.txt, player_hd and fixtures/game_disc.bin [^\n]*: it has no CMakeCache.txt\\.")
refused("${needs} player_hd and fixtures/demo_disc.bin [^\n]*: it has no player_hd\\." --demo)
refused("${needs} player_hd \\(cmake [^\n]*: it has no player_hd\\." ${image})
pattern(empty "${WORK}/empty")
file(GLOB left "${empty}/*")
if(left)
  fail("a refused run left ${left}")
endif()
set(build_dir ../no_such_folder)
refused("VSK_PLAY_BUILD_DIR=../no_such_folder ${needs} [^\n]*: no such folder\\.")
file(WRITE "${WORK}/empty/CMakeCache.txt" "CMAKE_BUILD_TYPE:STRING=Release\n")
file(MAKE_DIRECTORY "${WORK}/empty/fixtures")
link_into("${WORK}/empty" "${PLAYER}")
link_into("${WORK}/empty/fixtures" "${DISC}")
set(build_dir ../empty)
refused("${needs} [^\n]*: its CMakeCache.txt holds no input scripts of the game")
set(build_dir ../build)

# The script's own build, in a copy of it in WORK/repo, with stand-ins on a PATH of their own
# for cmake, apt-get, sudo and wine that log their arguments, and only the few tools the script
# uses besides: the configure and the build of only what each run plays, the install of what
# is missing (g++, make and the m68k binutils are not on that PATH), and absolute paths in all
# it prints, the "watch it in a window" line among them.
set(repo "${WORK}/repo")
set(native "${repo}/build/native")
file(COPY "${PLAY}" DESTINATION "${repo}/scripts")
get_filename_component(play_name "${PLAY}" NAME)
file(MAKE_DIRECTORY "${native}/fixtures")
link_into("${native}" "${PLAYER}")
link_into("${native}/fixtures" "${DISC}" "${DEMO_DISC}")
file(COPY "${WORK}/build/CMakeCache.txt" DESTINATION "${native}")
file(WRITE "${repo}/build/windows/player_hd.exe" "")
file(MAKE_DIRECTORY "${WORK}/bin")
foreach(tool bash dirname id nproc rm mkdir ln cp grep cut sed stat)
  find_program(path_${tool} ${tool} REQUIRED)
  file(CREATE_LINK "${path_${tool}}" "${WORK}/bin/${tool}" SYMBOLIC)
endforeach()
foreach(tool cmake apt-get)
  file(WRITE "${WORK}/bin/${tool}" "#!${path_bash}\nprintf '%s\\n' \"$*\" >> '${WORK}/${tool}.log'\n")
endforeach()
file(WRITE "${WORK}/bin/wine" "#!${path_bash}\nprintf '%s\\n' \"$@\" > '${WORK}/wine.log'\n")
file(WRITE "${WORK}/bin/sudo" "#!${path_bash}\nexec \"$@\"\n")
file(CHMOD "${WORK}/bin/cmake" "${WORK}/bin/apt-get" "${WORK}/bin/wine" "${WORK}/bin/sudo"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# own(EXPECT_TARGETS JOBS REGEX args...): scripts/play of the copy, run from WORK/caller; the
# cmake calls are the configure and a build of only EXPECT_TARGETS, with VSK_JOBS=JOBS as its cap
# of parallel jobs (none: VSK_JOBS unset, one a processor).
function(own targets jobs regex)
  file(REMOVE "${WORK}/cmake.log" "${WORK}/apt-get.log" "${WORK}/wine.log")
  if(jobs)
    set(cap VSK_JOBS=${jobs})
  else()
    set(cap --unset=VSK_JOBS)
    set(jobs "[0-9]+")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=VSK_PLAY_BUILD_DIR ${cap} "PATH=${WORK}/bin" DISPLAY=:99
      "${repo}/scripts/${play_name}" ${ARGN}
    WORKING_DIRECTORY "${WORK}/caller" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
    TIMEOUT ${vsk_run_limit})
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${regex}")
    fail("scripts/play ${ARGN} of its own build: status ${rc}, output not matching ${regex}\n${out}")
  endif()
  set(watch "${CMAKE_MATCH_1}" PARENT_SCOPE)
  file(READ "${WORK}/cmake.log" calls)
  if(NOT calls MATCHES "^--preset native\n--build --preset native -j${jobs} --target ${targets}\n$")
    fail("scripts/play ${ARGN}: cmake called as\n${calls}\nnot to build ${targets} alone with -j${jobs}")
  endif()
  file(READ "${WORK}/apt-get.log" apt)
  if(NOT apt MATCHES "^update -qq\ninstall -y -qq make g\\+\\+ (libgtest-dev )?binutils-m68k-linux-gnu\n$")
    fail("scripts/play ${ARGN}: apt-get called as\n${apt}")
  endif()
endfunction()

# Every path the game's two runs and the demo print is absolute and leads to what the run made;
# the wine line, run from the caller's folder, is the same run in a window, with the GDI picture:
# the Windows build, the run's input script and its disc, by their absolute paths.
set(game_run "${native}/game-run")
set(scroll_run "${native}/game-scroll-run")
set(demo_run "${native}/demo-run")
set(game_paths "${game_run}/saves_hd/frame_*.bmp" "${game_run}/game.wav" "${game_run}/saves_hd/quarnel.log"
  "${scroll_run}/saves_hd/frame_*.bmp")
set(demo_paths "${demo_run}/saves_hd/frame_*.bmp" "${demo_run}/demo.wav" "${demo_run}/saves_hd/nvr_demo")
foreach(kind game demo)
  set(regex "")
  foreach(p ${${kind}_paths})
    literal(re "${p}")
    string(APPEND regex ".*: +${re}\n")
  endforeach()
  if(kind STREQUAL game)
    own("player_hd vsk_game_disc" "" "Game run done${regex}.*to watch the same run in a window.*\n  (wine [^\n]*)\n$")
    set(wanted "${repo}/build/windows/player_hd.exe\n--gdi\n--script\n${GAME_SCRIPT}\n")
    string(APPEND wanted "${native}/fixtures/game_disc.bin\n")
  else()
    own("player_hd vsk_demo_disc" "" "Demo run done${regex}.*to watch the same run in a window.*\n  (wine [^\n]*)\n$"
      --demo)
    set(wanted "${repo}/build/windows/player_hd.exe\n--gdi\n--interp\n${native}/fixtures/demo_disc.bin\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/bin" ${path_bash} -c "${watch}"
    WORKING_DIRECTORY "${WORK}/caller" RESULT_VARIABLE rc)
  file(READ "${WORK}/wine.log" args)
  if(NOT rc EQUAL 0 OR NOT args STREQUAL wanted)
    fail("the line '${watch}' gives wine\n${args}\nnot\n${wanted}")
  endif()
endforeach()
foreach(p ${game_paths} ${demo_paths})
  string(REPLACE "frame_*.bmp" "frame_000060.bmp" p "${p}")
  if(NOT EXISTS "${p}")
    fail("scripts/play printed a path to ${p}, which the run did not make")
  endif()
endforeach()
# An image run builds the player alone, with as many jobs as VSK_JOBS allows.
own("player_hd" 3 "Run done: 60 fields" ${image} --frames 60)
pattern(glob "${WORK}")
drop_frame_dumps("${glob}")
