# What the checks run with cmake -P share about their runs' folders (include it).

# The seconds one run of a check may take before it counts as hung: a run takes seconds, many
# times that in the sanitized build on a loaded machine, and a hang still ends here.
set(vsk_run_limit 600)

# link_into(FOLDER FILE...): each FILE in FOLDER under its own name, by a hard link; a copy only
# where the file system takes none. The player finds its save folder by /proc/self/exe, which
# leads a symbolic link back to the build's own folder; a copy would take the room again, and
# would write the game's sparse image out whole.
function(link_into folder)
  foreach(f ${ARGN})
    get_filename_component(f_name "${f}" NAME)
    file(CREATE_LINK "${f}" "${folder}/${f_name}" COPY_ON_ERROR)
  endforeach()
endfunction()

# expect_built(TARGET FILE...): each FILE, which the build's TARGET makes, is there; else the
# check fails at once and names the target. A test run on its own finds no program or fixture
# that the build has not made yet: CTest orders tests but builds nothing. CTest runs a check in
# its build folder or below it, where the nearest CMakeCache.txt up marks the build folder.
function(expect_built target)
  foreach(f ${ARGN})
    if(EXISTS "${f}")
      continue()
    endif()
    set(build "${CMAKE_CURRENT_BINARY_DIR}")
    while(NOT EXISTS "${build}/CMakeCache.txt" AND NOT build STREQUAL "/" AND NOT build STREQUAL "")
      get_filename_component(build "${build}" DIRECTORY)
    endwhile()
    if(NOT EXISTS "${build}/CMakeCache.txt")
      set(build "<build folder>")
    endif()
    message(FATAL_ERROR "${f} is not built. Build it first: cmake --build ${build} --target ${target} (or the "
                        "whole cmake --build ${build}, which builds every program and fixture that the tests take).")
  endforeach()
endfunction()

# fail(TEXT...): the check fails with the texts joined, naming WORK, where its runs are kept.
function(fail)
  set(text "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(APPEND text "${ARGV${i}}")
  endforeach()
  message(FATAL_ERROR "${text}\nThe runs are kept in ${WORK}.")
endfunction()

# drop_frame_dumps(GLOB): a check that passed removes the frame dumps under the folder GLOB
# (a glob of WORK, or WORK itself): read by now, they are the most of what its runs wrote.
function(drop_frame_dumps glob)
  file(GLOB_RECURSE dumps "${glob}/frame_*.bmp")
  if(dumps)
    file(REMOVE ${dumps})
  endif()
endfunction()
