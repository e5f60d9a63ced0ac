# The translated game on its scenario disc, headless, in fresh folders of its own.
#   cmake -DPLAYER=... -DDISC=... -DWORK=... -DSCRIPT=... -DCHECK=run|scroll|shop|snapshot|exit|logo_press
#         [-DWAV_CHECK=...] -P game_check.cmake
#   run       start-up, the intro, the title, the menu, the new game's sequence, the world map,
#             where the cursor walks onto place 1 and picks it, and its playfield, where the
#             hero's sword fells the walker and the hero walks and thrusts again: the exit
#             status, the log (and no shots' fault in it), the place's playfield and music in
#             the trace of the plays, the frames (a dump every 60 fields) of the intro's logo
#             fading in (120, 180), at full (240), fading out (300) and gone (360), the title's
#             first picture (420, its red and yellow halves at the level of its fade) and after
#             it (480), the world map's picture before the title menu (540), the menu (660), the
#             sequence (780), the world map (840, its sea and stripes; 900) and its cursor
#             (840, 900 and 960 on its walk, and the traced run's 990 on place 1), the hero on
#             the playfield (1080), thrusting at the walker (1140), the walker fallen and the
#             hero walked right (1200), back left (1260) and thrusting again (1320), and the
#             title's music from 9.5 s and the map's from 13.5 s in the WAV dump (read back by
#             sox), and on the playfield the chain of sound maps, with the sword's effects
#             merged and after the music's restart, without a gap (wav_check chain), and the map
#             music under the title menu and on the world map without a silent run inserted
#             (wav_check play);
#   scroll    the same start to the world map, where the cursor walks onto place 2 (the wide
#             room) and picks it, and its playfield, where the hero walks right to the far
#             edge and back: the frames show the picture's marker where the window puts it;
#   shop      the same start to the world map, where the cursor walks onto the shop's hotspot
#             and picks it, and the shop, where the hero's sword buys the bombs: the shop's
#             playfield and music in the trace of the plays, the three goods in the frames, the
#             bombs gone once bought and back on sale a little later;
#   snapshot  a state saved on the playfield and loaded 60 fields later gives the same next
#             120 fields as the run that went on;
#   exit      place 1 left by its exit (the walker, the ledge, the column, the bombed block):
#             room 0 loaded without the area data and played for 900 fields, until its walkers
#             have woken and fought, natively and with run-ahead, to the same frames and sound
#             and exit status 0, with no shots' fault in the logs;
#   logo_press a press while the intro's logo is held at full: the intro ends at once and the
#             title's first picture comes 97 fields earlier than without the press.
#
# When the title's first picture fades in. Time is virtual, one unit an instruction, 4,000,000
# units a second: the field events come every 66,666 units (the dump of field n is made at
# n x 66,666 and shows what was written before it), the sector events every 53,333. The intro
# ends at field event E (below). The display set-up after it (some 32,000 instructions,
# clear_buffers' 13,920 stores the most of them) starts the effects' record, whose 9 sectors
# (effects of 1, 1, 1, 2, 3 and 1) come at the next 9 sector events, the play ending at the
# last; the title's first play (slot 59) then brings its 6 sectors at the next 6. The title
# clears the 43,008 bytes of its frames at five instructions a byte (215,040 units), and its
# fade-in waits for the next field event before it writes level 0, which the dump of the field
# after shows; each further pass waits a field and writes the next level.
#   With the press (at 250, read at field event 251): E = 251 x 66,666 = 16,733,166. The set-up
#   ends past sector event 314 (16,746,562), so the sectors come at events 315 to 329
#   (17,546,557); the clear brings that to 17,761,597, and the title's set-up to a little more,
#   before field event 267 (17,799,822): level 0 at field 268.
#   Without it: the logo's main play (its sectors 42 to 326 of 327, from sector event 44, the
#   first record's 42 having come at events 2 to 43) ends at event 328 (17,493,224). The
#   fade-out's 32 turns each sleep 4 ticks of 40,000 units, and a sleep ends at the first event
#   at or after its end, which brings E to field event 348 (23,199,768). The set-up ends past
#   sector event 435 (23,199,855), so the sectors come at events 436 to 450 (23,999,850); the
#   clear brings that to 24,214,890, before field event 364 (24,266,424): level 0 at field 365.
set(fields 1340)
get_filename_component(name ${PLAYER} NAME)

include(${CMAKE_CURRENT_LIST_DIR}/check_runs.cmake)
expect_built(player_hd ${PLAYER})
expect_built(vsk_game_disc ${DISC})
if(CHECK STREQUAL "run")
  expect_built(wav_check ${WAV_CHECK})
endif()

# run(FOLDER OUTVAR args...): the player in WORK/FOLDER; its output in OUTVAR.
function(run folder outvar)
  file(REMOVE_RECURSE ${WORK}/${folder})
  file(MAKE_DIRECTORY ${WORK}/${folder})
  link_into(${WORK}/${folder} ${PLAYER})
  execute_process(COMMAND ${WORK}/${folder}/${name} --headless --no-update --frames ${fields} ${ARGN} ${DISC}
    WORKING_DIRECTORY ${WORK}/${folder} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT ${vsk_run_limit})
  if(NOT rc EQUAL 0)
    fail("${folder}: the player exited with ${rc}\n${out}\n${err}")
  endif()
  set(${outvar} "${out}${err}" PARENT_SCOPE)
endfunction()

# The plays of the disc's world and music files in a traced run of `frames` fields, one line
# each, less the title's, the map's and the intro's (no log line names the place itself). More
# of the player's options may follow.
function(traced_plays frames outvar)
  file(REMOVE_RECURSE ${WORK}/trace)
  file(MAKE_DIRECTORY ${WORK}/trace)
  link_into(${WORK}/trace ${PLAYER})
  execute_process(COMMAND ${WORK}/trace/${name} --headless --no-update --trace --frames ${frames} --script ${SCRIPT}
    ${ARGN} ${DISC} WORKING_DIRECTORY ${WORK}/trace RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET
    TIMEOUT ${vsk_run_limit})
  if(NOT rc EQUAL 0)
    fail("the traced run exited with ${rc}")
  endif()
  file(STRINGS ${WORK}/trace/saves_hd/quarnel.log plays REGEX "^SS_Play vsk_(world|music) ")
  list(FILTER plays EXCLUDE REGEX "from sector (15588|0 chan 00000003|175|90000) ")
  list(JOIN plays "\n" plays)
  set(${outvar} "${plays}" PARENT_SCOPE)
endfunction()

function(frame_file folder field outvar)
  string(LENGTH "${field}" n)
  math(EXPR pad "6 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(f ${WORK}/${folder}/saves_hd/frame_${zeros}${field}.bmp)
  if(NOT EXISTS ${f})
    fail("no frame dump for field ${field} in ${WORK}/${folder}")
  endif()
  set(${outvar} ${f} PARENT_SCOPE)
endfunction()

function(frame_hash folder field outvar)
  frame_file(${folder} ${field} f)
  file(SHA256 ${f} h)
  set(${outvar} ${h} PARENT_SCOPE)
endfunction()

# pixel(FOLDER FIELD X Y OUTVAR): the dump's colour at (X, Y) as a list "red;green;blue" (0-255).
# The dumps are 768 x 240, top-down, four bytes a pixel (blue, green, red, 0) after 54 bytes.
function(pixel folder field x y outvar)
  frame_file(${folder} ${field} f)
  math(EXPR at "54 + (${y} * 768 + ${x}) * 4")
  file(READ ${f} hex OFFSET ${at} LIMIT 3 HEX)
  string(SUBSTRING "${hex}" 0 2 b)
  string(SUBSTRING "${hex}" 2 2 g)
  string(SUBSTRING "${hex}" 4 2 r)
  math(EXPR r "0x${r}")
  math(EXPR g "0x${g}")
  math(EXPR b "0x${b}")
  set(${outvar} "${r};${g};${b}" PARENT_SCOPE)
endfunction()

# expect_colour(FOLDER FIELD X Y WHAT RED GREEN BLUE): each component within 48 of the one
# given, for a colour that a fade may have dimmed a little.
function(expect_colour folder field x y what)
  pixel(${folder} ${field} ${x} ${y} c)
  foreach(k 0 1 2)
    list(GET c ${k} have)
    list(GET ARGN ${k} want)
    math(EXPR d "${have} - ${want}")
    if(d GREATER 48 OR d LESS -48)
      fail("field ${field} does not show ${what}: (${x}, ${y}) is ${c}, not about ${ARGN}")
    endif()
  endforeach()
endfunction()

# The title's first picture at level v of its fade (plane B's contribution factor, plane A's
# at 53), as the display mixes the two planes: plane A shows its cleared picture, colour 0 of
# the animation's palette (the pattern from 6: 6, 7, 8, below black level), plane B the title's
# colours (kTitleLeft 0xEB1010, kTitleRight 0xEBEB10). Each component c of a plane at factor w
# is weighted about black level, 16 + (c - 16) * w / 63 truncated towards zero (below 16 as 16
# - (16 - c) * w / 63); the two are added, and the sum less 32, held to 0-219, is shown as
# that * 255 / 219. A step of the level moves red by 3 to 5.
function(weighted c w outvar)
  if(c LESS 16)
    math(EXPR v "16 - (16 - ${c}) * ${w} / 63")
  else()
    math(EXPR v "16 + (${c} - 16) * ${w} / 63")
  endif()
  set(${outvar} ${v} PARENT_SCOPE)
endfunction()
function(title_colour level half outvar)
  if(half STREQUAL "left")
    set(b_levels 235 16 16)
  else()
    set(b_levels 235 235 16)
  endif()
  set(a_levels 6 7 8)
  set(shown "")
  foreach(k 0 1 2)
    list(GET a_levels ${k} a)
    list(GET b_levels ${k} b)
    weighted(${a} 53 wa)
    weighted(${b} ${level} wb)
    math(EXPR e "${wa} + ${wb} - 32")
    if(e LESS 0)
      set(e 0)
    elseif(e GREATER 219)
      set(e 219)
    endif()
    math(EXPR e "${e} * 255 / 219")
    list(APPEND shown ${e})
  endforeach()
  set(${outvar} "${shown}" PARENT_SCOPE)
endfunction()

# expect_title(FOLDER FIELD START): the dump of FIELD shows the title's first picture at the
# level its fade has reached, the fade's level 0 being shown at field START: one step a field
# up to 53 (the fade-in's 54 passes, each after a field's wait), 53 once more (the fade-out's
# first pass), then one step a field down. Each component must be exact within 1, so that a
# fade one field early or late fails.
function(expect_title folder field start)
  math(EXPR d "${field} - ${start}")
  if(d LESS 0)
    set(level 0)
  elseif(d LESS 54)
    set(level ${d})
  else()
    math(EXPR level "107 - ${d}")
    if(level LESS 0)
      set(level 0)
    endif()
  endif()
  foreach(half "left;192" "right;576")
    list(GET half 0 name)
    list(GET half 1 x)
    title_colour(${level} ${name} want)
    pixel(${folder} ${field} ${x} 120 have)
    foreach(k 0 1 2)
      list(GET have ${k} h)
      list(GET want ${k} w)
      math(EXPR diff "${h} - ${w}")
      if(diff GREATER 1 OR diff LESS -1)
        fail("field ${field} does not show the title's ${name} half at level ${level} of its fade "
                            "(level 0 at field ${start}): (${x}, 120) is ${have}, not ${want}")
      endif()
    endforeach()
  endforeach()
endfunction()

# expect_cursor(FOLDER FIELD X Y): the dump of FIELD shows the map's graphics cursor with its
# hot spot at screen position (X, Y), and nowhere near it else. The map hands the cursor twice
# its screen position; its origin is (0, 16) and its hot spot (0, 0), so pattern row i lies on
# frame line Y + 8 + i and its bit j (the most significant the leftmost, kCursorRows) on frame
# columns 2 X + 2 j and the one after. Its colour word 0x80008080 gives (0, 255, 255): the bytes
# ff ff 00 00 in the dump. The rows are checked from the one above the pattern's first to the
# one below its last, from two columns left of it to two right of its 16 bits.
set(cursor_rows 0x8000 0xC000 0xE000 0xF000 0xF800 0xFC00 0xFE00 0xFF00 0xF800 0xD800 0x8C00 0x0C00 0x0600 0x0600
    0x0000 0x0000)
function(expect_cursor folder field x y)
  frame_file(${folder} ${field} f)
  math(EXPR left "2 * ${x} - 2")
  foreach(i RANGE -1 14)
    if(i GREATER_EQUAL 0 AND i LESS 16)
      list(GET cursor_rows ${i} bits)
    else()
      set(bits 0)
    endif()
    math(EXPR line "${y} + 8 + ${i}")
    math(EXPR at "54 + (${line} * 768 + ${left}) * 4")
    file(READ ${f} hex OFFSET ${at} LIMIT 144 HEX)
    set(want "")
    set(have "")
    foreach(c RANGE 0 35)
      math(EXPR o "${c} * 8")
      string(SUBSTRING "${hex}" ${o} 8 px)
      math(EXPR j "(${c} - 2) / 2")
      set(on 0)
      if(c GREATER_EQUAL 2 AND j LESS 16)
        math(EXPR on "(${bits} >> (15 - ${j})) & 1")
      endif()
      string(APPEND want "${on}")
      if(px STREQUAL "ffff0000")
        string(APPEND have "1")
      else()
        string(APPEND have "0")
      endif()
    endforeach()
    if(NOT have STREQUAL want)
      fail("field ${field} does not show the map's cursor at (${x}, ${y}): frame line ${line} from "
                          "column ${left} has the cursor's colour at ${have}, not ${want}")
    endif()
  endforeach()
endfunction()

# expect_log_lines(FOLDER LINE...): the folder's log holds every line (a regular expression each).
function(expect_log_lines folder)
  file(READ ${WORK}/${folder}/saves_hd/quarnel.log log)
  foreach(line ${ARGN})
    if(NOT log MATCHES "${line}")
      fail("the log lacks '${line}':\n${log}")
    endif()
  endforeach()
endfunction()

# expect_clean_shots(FOLDER LOG): no shooter of the disc without room for its shots, and no image
# list naming an image past the projectile image tables.
function(expect_clean_shots folder log)
  foreach(line "has no room for its shots" "has no entry in the image tables")
    if(log MATCHES "${line}")
      fail("${folder}: the log has '${line}':\n${log}")
    endif()
  endforeach()
endfunction()

if(CHECK STREQUAL "run")
  run(run out --dump 60 --wav ${WORK}/run/game.wav --script ${SCRIPT})
  expect_log_lines(run "main module 'cdi_mirvo' at 100000" "F\\$Fork 'vev_orored' -> pid 2"
    "child pid 2 exited \\(0\\)" "I\\$Open 'vsk_world' mode 1" "I\\$Open 'vsk_anim' mode 1"
    "I\\$Open 'vsk_music' mode 1" "reached ${fields} fields, exiting")
  file(READ ${WORK}/run/saves_hd/quarnel.log log)
  expect_clean_shots(run "${log}")
  # The place the map's choice led to, by the runtime's trace of the plays: the playfield of
  # place 1, room 1, loaded in its two records from sector 393 of the world file (room n's start
  # at 201 + 192 n), then its room's music, room n's track from sector n / 8 * 9000 + n % 8 of
  # the music file on channel n % 8.
  traced_plays(1120 plays --dump 990)
  set(place "^SS_Play vsk_world pcb [0-9a-f]+ from sector 393 chan [0-9a-f]+ achan 0000 rec 2\n")
  string(APPEND place "SS_Play vsk_music pcb [0-9a-f]+ from sector 1 chan 00000002 ")
  if(NOT plays MATCHES "${place}")
    fail("the run did not load place 1's playfield and play its room's music; the plays after "
                        "the world map's:\n${plays}")
  endif()
  # The logo at full (field 240) and fading out (300), the title's first picture (420) and the
  # black after it (480), the map's picture before the title menu (540), the menu (660), the new
  # game's sequence (780), the world map (900), the playfield with the hero's thrust at the
  # walker (1140), walked right (1200) and back left (1260), the sword's last thrust (1320):
  # each picture apart from the one before it.
  set(previous "")
  foreach(field 240 300 420 480 540 660 780 900 1140 1200 1260 1320)
    frame_hash(run ${field} h)
    if(h STREQUAL previous)
      fail("the frame of field ${field} is the one before it: the game did not move on")
    endif()
    set(previous ${h})
  endforeach()
  # The intro plays its logo with no press to cut it short: the logo picture's weight rises
  # from the black of field 60 through 120 and 180 to full at 240, falls by 300, and the
  # screen is black again at 360. At two points of the picture the sum of the three
  # components, 0 at 60 and 360, grows from each dump to the next until 240 and is lower at
  # 300.
  foreach(x 192 576)
    foreach(field 60 120 180 240 300 360)
      pixel(run ${field} ${x} 120 c)
      string(REPLACE ";" " + " sum "${c}")
      math(EXPR at_${field} "${sum}")
    endforeach()
    if(NOT at_60 EQUAL 0 OR NOT at_120 GREATER 0 OR NOT at_180 GREATER at_120 OR NOT at_240 GREATER at_180 OR
       NOT at_300 LESS at_240 OR NOT at_300 GREATER 0 OR NOT at_360 EQUAL 0)
      fail("the intro's logo does not fade in by field 240 and out by 360: at (${x}, 120) the "
                          "components add up to ${at_60}, ${at_120}, ${at_180}, ${at_240}, ${at_300} and "
                          "${at_360} at fields 60 to 360")
    endif()
  endforeach()
  # What they show, by the builder's colours: the title's first picture (red on the left half,
  # yellow on the right) at field 420, its fade's level 0 at 365 (see the top), just past its
  # top at 420 (52, falling) and faded out by 480 (level 0 again from 472); the world map (a
  # blue sea under a band of green and sand stripes) at 840, before the cursor moves.
  expect_title(run 420 365)
  expect_title(run 480 365)
  # The map's cursor, from the map's start position (128, 60) on the screen, the map's window
  # at (0, 0). The map reads the pointer once a field, in the pass after each field event, and
  # the dump of the next field shows where that pass put the cursor. The script's R from 840
  # moves the pointer from field event 841 to 921, so the passes 841 to 921 and the five the
  # step holds after them, to 926, each take a step of 2 to the right: to x 256 by pass 904
  # (dump 905), where the map scrolls in its place for the other 22, to 44. The D from 930 moves
  # it down in passes 931 to 976: 60 + 2 (n - 931) shown at dump n, 152 from 977 on. Place 1's
  # hotspot on the map is 292 to 307 by 142 to 157 around (300, 150): the cursor at (256, 152)
  # on the window at (44, 0) stands on it at (300, 152) when the press at 980 picks it. The
  # dumps: 840 at the start, 900 walking right (246), 960 walking down on the scrolled map
  # (118), and the traced run's 990 on place 1.
  expect_cursor(run 840 128 60)
  expect_cursor(run 900 246 60)
  expect_cursor(run 960 256 118)
  expect_cursor(trace 990 256 152)
  expect_colour(run 840 384 160 "the map's sea" 0 55 214)
  expect_colour(run 840 16 23 "the map's green stripe" 0 190 0)
  expect_colour(run 840 80 23 "the map's sand stripe" 237 214 121)
  # On the playfield: at 1080 the hero's box stands at the place's entry; at 1140 it has lunged
  # forward with the sword at the walker's box right ahead of it (the walker lower than the
  # hero, line 170 above it); at 1200, the walker fallen, the hero has walked right and the
  # walker's colour is nowhere on its line.
  pixel(run 1080 248 170 hero)
  pixel(run 1080 280 170 ahead)
  pixel(run 1080 600 170 ground)
  pixel(run 1140 280 170 lunged)
  pixel(run 1140 336 190 walker)
  pixel(run 1140 336 170 over_walker)
  pixel(run 1200 300 170 walked)
  if(hero STREQUAL ground OR NOT ahead STREQUAL ground OR NOT lunged STREQUAL hero OR walker STREQUAL ground OR
     walker STREQUAL hero OR NOT over_walker STREQUAL ground OR NOT walked STREQUAL hero)
    fail("the hero's box is not at the place's entry at field 1080 (${hero} on ${ground}, "
                        "${ahead} ahead), has not lunged at the walker at 1140 (${lunged}, the walker ${walker} "
                        "under ${over_walker}), or has not walked right at 1200 (${walked})")
  endif()
  frame_file(run 1140 f)
  math(EXPR at "54 + (190 * 768 + 336) * 4")
  file(READ ${f} walker_hex OFFSET ${at} LIMIT 4 HEX)
  frame_file(run 1200 f)
  math(EXPR at "54 + 190 * 768 * 4")
  file(READ ${f} line_hex OFFSET ${at} LIMIT 3072 HEX)
  string(FIND "${line_hex}" "${walker_hex}" found)
  if(NOT found EQUAL -1)
    fail("the walker's colour is still on its line at field 1200: it did not fall to the sword")
  endif()
  # The title's music (fields 570 to 750) and the map's (810 to 930) at 60 fields a second.
  foreach(window "9.5 3" "13.5 2")
    separate_arguments(w UNIX_COMMAND "${window}")
    execute_process(COMMAND sox ${WORK}/run/game.wav -n trim ${w} stat
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE stat)
    if(NOT rc EQUAL 0 OR NOT stat MATCHES "RMS +amplitude: +([0-9.]+)")
      fail("sox does not read the WAV dump (${rc}):\n${stat}")
    endif()
    if(CMAKE_MATCH_1 LESS 0.01)
      fail("no music from ${window} s on in the WAV dump:\n${stat}")
    endif()
  endforeach()
  # The map music is one record of the music file from sector 90000 on channel 0 (word 0 of
  # the channel masks), audio only: 40 sectors of coding 5, one in eight as a disc is mastered,
  # 4.27 s. The game plays it under the title menu and again on the world map, each time from
  # its start, and stays on neither for longer than the record lasts. wav_check works the record
  # out from the disc's sectors, streamed, heard through the game's attenuation at whatever
  # level the game sets, from the first sound of each span, and fails on any silent run
  # inserted into it and on a play heard for less than its span:
  # - the title menu's: the press at field 500 (8.33 s) ends the title's pictures, whose
  #   sound ends muted, and the loads after it are silent; the world map's first set-up then
  #   starts the music at full level under the title menu. The press at 660 (11 s) chooses a
  #   new game: the menu rolls up in 81 fields, the sound falling with it, and is muted at its
  #   end (field 744, 12.4 s), before the new game's sequence aborts the play.
  # - the world map's: the press at 780 (13 s) skips the sequence, whose ending mutes the sound
  #   at once; after a new game the map's loop starts the music again in its first pass, at full
  #   level. Place 1 is picked at 980 (16.33 s): the music fades in 32 steps of a field and is
  #   muted and stopped (16.9 s).
  foreach(span "8.5;12.3" "13.05;16.8")
    list(GET span 0 from)
    list(GET span 1 until)
    execute_process(COMMAND ${WAV_CHECK} play ${WORK}/run/game.wav ${DISC} vsk_music 90000 0 ${from} ${until}
      RESULT_VARIABLE rc OUTPUT_VARIABLE music ERROR_VARIABLE music)
    if(NOT rc EQUAL 0)
      fail("the map music is not heard whole, without a hole, from ${from} s to ${until} s:\n${music}")
    endif()
  endforeach()
  # On the playfield the sound is the chain of one-sector sound maps that the game's sound
  # service keeps going: every map that ends sends its signal, on which the service merges the
  # next sector of the current effect into the newest music sector and starts that map. Each
  # map must follow the one before at its end, its decoder carried on, as a queued map does:
  # wav_check works each map out from the disc's sectors, room 1's track (file number 3, the
  # music file; channel 1, track n's channel being n % 8) or silence, with or without one
  # sector of an effect (file number 1, the world data; effect c on channel c, 0-5) merged in,
  # and follows them from the first sound after 17 s to the dump's end, the music in its
  # track's order. At 17 s (field 1020) nothing sounds: place 1 is picked at field 980 and the
  # map's music fades out in 32 steps of a field and stops, and the room's chain starts with a
  # silent map.
  execute_process(COMMAND ${WAV_CHECK} chain ${WORK}/run/game.wav ${DISC} 17 3 1 1
    RESULT_VARIABLE rc OUTPUT_VARIABLE chain ERROR_VARIABLE chain)
  if(NOT rc EQUAL 0)
    fail("the playfield's sound maps do not follow each other without a gap:\n${chain}")
  endif()
  # What the chain held: it began before the sword's first thrust (field 1135, 18.9 s) and ran
  # to the dump's end; the sword's effects were merged after the thrusts at 1135 to 1159 (from
  # 18.9 s to 19.9 s) and at 1304 (21.7 s on); and the music went on to the dump's end (22.3 s),
  # past the end of the room's track of 40 sectors, one a map, which the game restarts.
  if(NOT chain MATCHES "from dump frame [0-9]+ \\(([0-9.]+) s\\)" OR NOT CMAKE_MATCH_1 LESS 18.9)
    fail("the playfield's chain of sound maps does not begin before the sword's first thrust:\n${chain}")
  endif()
  set(early OFF)
  set(late OFF)
  if(chain MATCHES "\neffects:([^\n]*)")
    string(REGEX MATCHALL "[0-9.]+-[0-9.]+ s" spans "${CMAKE_MATCH_1}")
    foreach(span ${spans})
      string(REGEX MATCH "^([0-9.]+)-([0-9.]+)" span "${span}")
      if(CMAKE_MATCH_1 LESS 19.9 AND CMAKE_MATCH_2 GREATER 18.9)
        set(early ON)
      endif()
      if(CMAKE_MATCH_2 GREATER 21.7)
        set(late ON)
      endif()
    endforeach()
  endif()
  if(NOT chain MATCHES "\nmusic:[^\n]*-([0-9.]+) s\n" OR CMAKE_MATCH_1 LESS 22.2 OR NOT early OR NOT late)
    fail("the playfield's chain of sound maps lacks the sword's effects from 18.9 s to 19.9 s and "
                        "from 21.7 s, or the music to the dump's end:\n${chain}")
  endif()
  # The track's sectors as the game plays them: the music starts by clearing the map that holds
  # the track's sector 0 (the chain's silent first map), so sector 1 is heard first, then each
  # in turn to the last (39), whose record's end has the game play the track again from 0.
  if(NOT chain MATCHES "\nmusic sectors: 1-39, 0(-[0-9]+)?\n")
    fail("the playfield's music is not room 1's track from its sector 1 to its end and again from its start:\n"
         "${chain}")
  endif()
elseif(CHECK STREQUAL "scroll")
  # The wide room (place 2, two screens wide): the cursor walks onto its hotspot (100, 150) and
  # picks it; the hero walks right until the window has reached the picture's right edge, then
  # back to its left edge. The picture's marker column (picture pixels 300 and 500 of its lines
  # 100 to 115) shows where the window stands: at pixel 300 of the screen (frame x 600) before
  # the walk and after it, at 500 - 384 = 116 (frame x 232) at the right edge. Display line k
  # is frame line 22 + k.
  set(fields ${SCROLL_FIELDS})
  run(scroll out --dump 10 --script ${SCRIPT})
  foreach(check "${SCROLL_START};600;232" "${SCROLL_RIGHT};232;600" "${SCROLL_BACK};600;232")
    list(GET check 0 field)
    list(GET check 1 marker)
    list(GET check 2 none)
    pixel(scroll ${field} ${marker} 130 at_marker)
    pixel(scroll ${field} ${none} 130 at_none)
    pixel(scroll ${field} 700 130 ground)
    if(at_marker STREQUAL ground OR NOT at_none STREQUAL ground)
      fail("field ${field} does not show the wide room's marker at frame x ${marker} "
                          "(${at_marker} there, ${at_none} at ${none}, the picture ${ground})")
    endif()
  endforeach()
elseif(CHECK STREQUAL "shop")
  # The shop (place 18): its playfield in two records from sector 201 + 192 x 18 = 3657, then
  # its room's track from sector 18 / 8 x 9000 + 18 % 8 = 18002 on channel 2.
  set(fields 1230)
  run(shop out --trace --dump 60 --script ${SCRIPT})
  file(STRINGS ${WORK}/shop/saves_hd/quarnel.log plays REGEX "^SS_Play vsk_(world|music) ")
  list(FILTER plays EXCLUDE REGEX "from sector (15588|0 chan 00000003|175|90000) ")
  list(JOIN plays "\n" plays)
  set(place "^SS_Play vsk_world pcb [0-9a-f]+ from sector 3657 chan [0-9a-f]+ achan 0000 rec 2\n")
  string(APPEND place "SS_Play vsk_music pcb [0-9a-f]+ from sector 18002 chan 00000004 ")
  if(NOT plays MATCHES "${place}")
    fail("the run did not load the shop's playfield and play its music; the plays after the "
                        "world map's:\n${plays}")
  endif()
  # The goods' boxes, 12 x 12 pixels two in from their tools' corners (blocks of 4 pixels, a
  # frame pixel two wide, display line k at frame line 22 + k): the bombs at (22, 41), the oil
  # at (42, 14), the ropes at (57, 14). At 1080 all three on sale, each unlike the ground and the
  # others; the sword's thrust at 1090 buys the bombs: at 1140 the ground shows where they lay,
  # the other two as they were; at 1200, fifteen frames of the game on, the bombs are back.
  pixel(shop 1080 184 194 bombs)
  pixel(shop 1080 344 84 oil)
  pixel(shop 1080 464 84 ropes)
  pixel(shop 1080 700 194 ground)
  pixel(shop 1140 184 194 bought)
  pixel(shop 1140 344 84 oil_after)
  pixel(shop 1140 464 84 ropes_after)
  pixel(shop 1200 184 194 back)
  if(bombs STREQUAL ground OR oil STREQUAL ground OR ropes STREQUAL ground OR bombs STREQUAL oil OR
     oil STREQUAL ropes OR bombs STREQUAL ropes)
    fail("field 1080 does not show the three goods (bombs ${bombs}, oil ${oil}, ropes ${ropes} on "
                        "${ground})")
  endif()
  if(NOT bought STREQUAL ground OR NOT oil_after STREQUAL oil OR NOT ropes_after STREQUAL ropes OR
     NOT back STREQUAL bombs)
    fail("the bombs were not bought at 1140 (${bought}, the ground ${ground}; oil ${oil_after}, "
                        "ropes ${ropes_after}) or not back on sale at 1200 (${back})")
  endif()
elseif(CHECK STREQUAL "snapshot")
  # Saved at field 1120, the hero standing on the playfield; the other run walks him left for
  # 30 fields, loads the state at 1180 and, given the same input on the playfield 60 fields
  # later, must show from then on what the first run showed after 1120.
  set(saved 1120)
  math(EXPR walk "${saved} + 10")
  math(EXPR loaded "${saved} + 60")
  math(EXPR fields "${saved} + 120")
  run(went-on out_on --dump 10 --script ${SCRIPT},${saved}:S)
  # The script's entries from the saved field on, 60 fields later in the second run.
  string(REPLACE "," ";" entries "${SCRIPT}")
  set(loaded_script "")
  set(later "")
  foreach(e ${entries})
    if(NOT e MATCHES "^([0-9]+)(.*)$")
      fail("an input script entry without a start field: ${e}")
    endif()
    if(CMAKE_MATCH_1 LESS saved)
      list(APPEND loaded_script "${e}")
    else()
      math(EXPR start "${CMAKE_MATCH_1} + 60")
      list(APPEND later "${start}${CMAKE_MATCH_2}")
    endif()
  endforeach()
  list(APPEND loaded_script ${saved}:S ${walk}:L:30 ${loaded}:W ${later})
  list(JOIN loaded_script "," loaded_script)
  math(EXPR fields "${loaded} + 120")
  run(loaded out_loaded --dump 10 --script ${loaded_script})
  foreach(k RANGE 10 120 10)
    math(EXPR on "${saved} + ${k}")
    math(EXPR again "${loaded} + ${k}")
    frame_hash(went-on ${on} a)
    frame_hash(loaded ${again} b)
    if(NOT a STREQUAL b)
      fail("${k} fields after the load the frame differs from the run that went on")
    endif()
  endforeach()
elseif(CHECK STREQUAL "exit")
  # By field 1770 the exit's room has been loaded and its play begun: the trace of the plays
  # shows room 1's two records and its music (restarted as it ends), then room 0's playfield in
  # its one record from sector 201 and room 0's track (sector 0, channel 0).
  set(entered 1770)
  math(EXPR fields "${entered} + 900")
  traced_plays(${entered} plays)
  set(rooms "^SS_Play vsk_world pcb [0-9a-f]+ from sector 393 chan [0-9a-f]+ achan 0000 rec 2\n")
  string(APPEND rooms "(SS_Play vsk_music pcb [0-9a-f]+ from sector 1 chan 00000002 [^\n]*\n)+")
  string(APPEND rooms "SS_Play vsk_world pcb [0-9a-f]+ from sector 201 chan [0-9a-f]+ achan 0000 rec 1\n")
  string(APPEND rooms "SS_Play vsk_music pcb [0-9a-f]+ from sector 0 chan 00000001 [^\n]*$")
  if(NOT plays MATCHES "${rooms}")
    fail("by field ${entered} the run did not go from place 1's playfield through its exit into "
                        "room 0 and its music; the plays after the world map's:\n${plays}")
  endif()
  # 900 fields in room 0, with and without run-ahead: both end at the field limit, without a
  # fatal error, and dump the same frames and sound.
  foreach(mode runahead no-runahead)
    run(${mode} out_${mode} --${mode} --dump 30 --wav ${WORK}/${mode}/game.wav --script ${SCRIPT})
    file(READ ${WORK}/${mode}/saves_hd/quarnel.log log)
    if(log MATCHES "FATAL" OR NOT log MATCHES "reached ${fields} fields, exiting")
      fail("--${mode}: the run did not play ${fields} fields without a fatal error:\n${log}")
    endif()
    expect_clean_shots(${mode} "${log}")
  endforeach()
  file(GLOB frames RELATIVE ${WORK}/no-runahead/saves_hd ${WORK}/no-runahead/saves_hd/frame_*.bmp)
  list(LENGTH frames count)
  math(EXPR want "${fields} / 30")
  if(NOT count EQUAL want)
    fail("${count} frame dumps, not ${want}")
  endif()
  foreach(f ${frames} ../game.wav)
    file(SHA256 ${WORK}/no-runahead/saves_hd/${f} without)
    file(SHA256 ${WORK}/runahead/saves_hd/${f} with)
    if(NOT without STREQUAL with)
      fail("${f} differs between the runs with and without run-ahead")
    endif()
  endforeach()
  # The trigger sector of room 0's load muted the sound; its music brought it back (fields 1800
  # to 1980 at 60 a second).
  execute_process(COMMAND sox ${WORK}/no-runahead/game.wav -n trim 30 3 stat
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE stat)
  if(NOT rc EQUAL 0 OR NOT stat MATCHES "RMS +amplitude: +([0-9.]+)")
    fail("sox does not read the WAV dump (${rc}):\n${stat}")
  endif()
  if(CMAKE_MATCH_1 LESS 0.01)
    fail("no music in room 0 from 30 s on in the WAV dump:\n${stat}")
  endif()
  # Room 0's walkers sleep 160 of its frames (16 a second, so 600 fields) and then come along
  # its floor right of the hero: at 1800 the floor's line (190) shows only the hero and the
  # ground there, at 2400 something of the walkers too.
  foreach(field 1800 2400)
    frame_file(no-runahead ${field} f)
    math(EXPR at "54 + (190 * 768 + 280) * 4")
    file(READ ${f} line OFFSET ${at} LIMIT 1952 HEX)
    string(REGEX MATCHALL "[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]00" pixels "${line}")
    list(REMOVE_DUPLICATES pixels)
    list(LENGTH pixels colours_${field})
  endforeach()
  if(NOT colours_1800 EQUAL 1 OR colours_2400 LESS 2)
    fail("room 0's floor right of the hero shows ${colours_1800} colours at field 1800 (the ground "
                        "alone) and ${colours_2400} at 2400 (the walkers awake)")
  endif()
elseif(CHECK STREQUAL "logo_press")
  # The script presses button 1 at field 250, while the logo is held at full (from 240 until
  # the logo file's play ends, in field 263). The fades after a press need no sleeps in that state,
  # so the intro ends within field 251, where the press reaches it: the dump at 260 is black
  # where a run without the press still shows the logo at full. From there the title's fade
  # comes as the top derives it, level 0 at field 268, 97 fields before the run without
  # the press (365): rising at 280, 300 and 320 (levels 12, 32 and 52), at its top (53) at 321
  # and 322, falling at 340 (35).
  set(fields 400)
  run(logo_press out --dump 10 --script ${SCRIPT})
  expect_log_lines(logo_press "F\\$Fork 'vev_orored' -> pid 2" "child pid 2 exited \\(0\\)"
    "reached ${fields} fields, exiting")
  foreach(x 192 576)
    pixel(logo_press 240 ${x} 120 full)
    pixel(logo_press 260 ${x} 120 after)
    if(full STREQUAL "0;0;0" OR NOT after STREQUAL "0;0;0")
      fail("the press at 250 did not end the intro's logo at once: at (${x}, 120) field 240 shows "
                          "${full}, field 260 ${after}")
    endif()
  endforeach()
  foreach(field 280 300 320 340)
    expect_title(logo_press ${field} 268)
  endforeach()
else()
  fail("unknown CHECK '${CHECK}'")
endif()
drop_frame_dumps(${WORK})
