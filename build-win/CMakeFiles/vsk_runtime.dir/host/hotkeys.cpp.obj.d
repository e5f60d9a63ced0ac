CMakeFiles/vsk_runtime.dir/host/hotkeys.cpp.obj: \
 /work/wt/lead/host/hotkeys.cpp /work/wt/lead/host/hotkeys.h
