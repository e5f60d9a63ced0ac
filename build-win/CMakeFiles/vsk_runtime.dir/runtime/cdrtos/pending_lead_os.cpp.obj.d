CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_os.cpp.obj: \
 /work/wt/lead/runtime/cdrtos/pending_lead_os.cpp \
 /work/wt/lead/runtime/core/snapshot_parts.h
