#pragma once
// Tests: the next n host allocations of the audio snapshot code succeed and the ones after
// fail; -1 (the default) never fails.
extern int audio_snapshot_alloc_failures_after;
