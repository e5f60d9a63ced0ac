CMakeFiles/vsk_runtime.dir/runtime/media/pending_lead_video.cpp.obj: \
 /work/wt/lead/runtime/media/pending_lead_video.cpp \
 /work/wt/lead/runtime/core/snapshot_parts.h
