# Runs the player headless on the demo disc in a fresh folder of its own and checks that it
# ends cleanly, that the picture moves between two dumped frames and that the demo's NVRAM
# file was written.   cmake -DPLAYER=... -DDISC=... -DWORK=... -P demo_check.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${PLAYER} NAME)
# A hard link: the player finds its save folder by /proc/self/exe, which a symbolic link would
# lead back to the build's own, and a copy would take as much room again.
file(CREATE_LINK ${PLAYER} ${WORK}/${name} COPY_ON_ERROR)
execute_process(COMMAND ${WORK}/${name} --headless --interp --frames 120 --dump 60 ${DISC}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "player exited with ${rc}\n${out}\n${err}")
endif()
foreach(f frame_000060.bmp frame_000120.bmp nvr_demo)
  if(NOT EXISTS ${WORK}/saves_hd/${f})
    message(FATAL_ERROR "no ${f} in ${WORK}/saves_hd\n${out}\n${err}")
  endif()
endforeach()
file(SHA256 ${WORK}/saves_hd/frame_000060.bmp first)
file(SHA256 ${WORK}/saves_hd/frame_000120.bmp second)
if(first STREQUAL second)
  message(FATAL_ERROR "frames 60 and 120 are the same: the picture does not move")
endif()
file(READ ${WORK}/saves_hd/nvr_demo text HEX)
string(HEX "Vaskerel player demo disc" expected)
if(NOT text STREQUAL "${expected}0d")
  message(FATAL_ERROR "nvr_demo holds ${text}")
endif()
