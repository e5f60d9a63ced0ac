
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/lead/host/hotkeys.cpp" "CMakeFiles/vsk_runtime.dir/host/hotkeys.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/hotkeys.cpp.obj.d"
  "/work/wt/lead/host/pending_lead.cpp" "CMakeFiles/vsk_runtime.dir/host/pending_lead.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/pending_lead.cpp.obj.d"
  "/work/wt/lead/host/present_layout.cpp" "CMakeFiles/vsk_runtime.dir/host/present_layout.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/present_layout.cpp.obj.d"
  "/work/wt/lead/host/runahead.cpp" "CMakeFiles/vsk_runtime.dir/host/runahead.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/runahead.cpp.obj.d"
  "/work/wt/lead/host/savestate.cpp" "CMakeFiles/vsk_runtime.dir/host/savestate.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/savestate.cpp.obj.d"
  "/work/wt/lead/host/wav_dump.cpp" "CMakeFiles/vsk_runtime.dir/host/wav_dump.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/wav_dump.cpp.obj.d"
  "/work/wt/lead/host/wave_out.cpp" "CMakeFiles/vsk_runtime.dir/host/wave_out.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/wave_out.cpp.obj.d"
  "/work/wt/lead/host/win32/d3d11_presenter.cpp" "CMakeFiles/vsk_runtime.dir/host/win32/d3d11_presenter.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/win32/d3d11_presenter.cpp.obj.d"
  "/work/wt/lead/host/win32/platform_win32.cpp" "CMakeFiles/vsk_runtime.dir/host/win32/platform_win32.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/win32/platform_win32.cpp.obj.d"
  "/work/wt/lead/host/win32/updater.cpp" "CMakeFiles/vsk_runtime.dir/host/win32/updater.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/win32/updater.cpp.obj.d"
  "/work/wt/lead/host/win32/wave_out.cpp" "CMakeFiles/vsk_runtime.dir/host/win32/wave_out.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/host/win32/wave_out.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/cdfm.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/cdfm.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/cdfm.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/pending_lead_cdfm.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_cdfm.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_cdfm.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/pending_lead_os.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_os.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_os.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/pending_osprocess.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_osprocess.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_osprocess.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/process.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/process_alarm.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process_alarm.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process_alarm.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/process_fork.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process_fork.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/process_fork.cpp.obj.d"
  "/work/wt/lead/runtime/cdrtos/syscall.cpp" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/syscall.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/cdrtos/syscall.cpp.obj.d"
  "/work/wt/lead/runtime/core/entry_table.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/entry_table.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/entry_table.cpp.obj.d"
  "/work/wt/lead/runtime/core/interp.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/interp.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/interp.cpp.obj.d"
  "/work/wt/lead/runtime/core/log.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/log.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/log.cpp.obj.d"
  "/work/wt/lead/runtime/core/memory.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/memory.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/memory.cpp.obj.d"
  "/work/wt/lead/runtime/core/ops.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/ops.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/ops.cpp.obj.d"
  "/work/wt/lead/runtime/core/time_base.cpp" "CMakeFiles/vsk_runtime.dir/runtime/core/time_base.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/core/time_base.cpp.obj.d"
  "/work/wt/lead/runtime/media/audio_driver.cpp" "CMakeFiles/vsk_runtime.dir/runtime/media/audio_driver.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/media/audio_driver.cpp.obj.d"
  "/work/wt/lead/runtime/media/pending_lead_audio.cpp" "CMakeFiles/vsk_runtime.dir/runtime/media/pending_lead_audio.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/media/pending_lead_audio.cpp.obj.d"
  "/work/wt/lead/runtime/media/pending_lead_video.cpp" "CMakeFiles/vsk_runtime.dir/runtime/media/pending_lead_video.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/media/pending_lead_video.cpp.obj.d"
  "/work/wt/lead/runtime/media/pointer_driver.cpp" "CMakeFiles/vsk_runtime.dir/runtime/media/pointer_driver.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/media/pointer_driver.cpp.obj.d"
  "/work/wt/lead/runtime/media/video_driver.cpp" "CMakeFiles/vsk_runtime.dir/runtime/media/video_driver.cpp.obj" "gcc" "CMakeFiles/vsk_runtime.dir/runtime/media/video_driver.cpp.obj.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
