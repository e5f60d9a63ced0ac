// Whole-machine snapshots: the CPU and time, the emulated memory, the host's block, the
// host switches, and the parts that the OS, the file manager, audio and video capture,
// free and restore themselves (snapshot_parts.h). Save-state slots and run-ahead passes
// are built on these.
#pragma once

struct Snapshot;

// A new snapshot with its own copy of memory, or null when memory or any part could not be
// had (nothing is kept then).
Snapshot* take_snapshot();
// The run-ahead form: instead of its own 16 MB copy it brings one shared shadow copy of
// memory up to date (only the pages written since the last such snapshot) and its restore
// copies back only the pages written since. At most one exists at a time.
Snapshot* take_runahead_snapshot();
// Frees the snapshot and its parts; null is accepted.
void free_snapshot(Snapshot* snapshot);
// 0, or -1 when there is nothing to restore from or a part fails (the parts before it are
// then restored already). Restarts the sound output through the host port.
int restore_snapshot(const Snapshot* snapshot);
// Frees the buffers kept for the next run-ahead snapshot (tests, and a clean exit).
void free_snapshot_spares();
