CMakeFiles/vsk_runtime.dir/runtime/cdrtos/pending_lead_cdfm.cpp.obj: \
 /work/wt/lead/runtime/cdrtos/pending_lead_cdfm.cpp \
 /work/wt/lead/runtime/core/snapshot_parts.h
