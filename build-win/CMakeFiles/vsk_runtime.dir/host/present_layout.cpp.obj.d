CMakeFiles/vsk_runtime.dir/host/present_layout.cpp.obj: \
 /work/wt/lead/host/present_layout.cpp \
 /work/wt/lead/host/present_layout.h
