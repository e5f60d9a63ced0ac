// Placeholder snapshot part until its owner lands: an empty record that restores nothing.
#include "runtime/core/snapshot_parts.h"

static char placeholder_video;
VideoState* capture_video_state() { return reinterpret_cast<VideoState*>(&placeholder_video); }
void free_video_state(VideoState*) {}
int restore_video_state(const VideoState* part) { return part ? 0 : -1; }
