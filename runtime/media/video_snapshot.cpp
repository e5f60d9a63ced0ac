// Capture, free and restore of the video and pointer state for snapshots.
#include <cstdlib>
#include <cstring>

#include "runtime/core/snapshot_parts.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

// The table entries in `driver` point at this record's own array copies.
struct VideoState {
  VideoDriverState driver;
  PointerState pointer;
  uint32_t* frame;  // null when no frame existed
};

namespace {

// The size comes from the entry's own length, so a length of 4 gives 16 bytes and a zeroed entry
// gives 0, which the copy helpers treat as no array.
size_t fct_bytes(const FctEntry& t) { return size_t(t.length) * sizeof(DisplayInstruction); }
size_t lct_bytes(const LctEntry& t) { return size_t(t.rows) * kLctColumns * sizeof(DisplayInstruction); }

// Null has two meanings here: nothing to copy, or no memory. Only the second sets `failed`, which
// is never cleared, so one flag can cover a whole run of calls.
DisplayInstruction* copy_of(const DisplayInstruction* src, size_t bytes, bool& failed) {
  if (!src || bytes == 0) return nullptr;
  auto* dst = static_cast<DisplayInstruction*>(video_alloc(bytes));
  if (!dst) {
    failed = true;
    return nullptr;
  }
  std::memcpy(dst, src, bytes);
  return dst;
}

// Leaves the freed addresses in the entries, so the record must not be used afterwards.
void free_arrays(VideoDriverState& d) {
  for (FctEntry& t : d.fct) std::free(t.instructions);
  for (LctEntry& t : d.lct) std::free(t.cells);
}

}  // namespace

namespace {
// Copies into the kept array when it has the size wanted, else into a new one (the kept one
// is freed either way when not used).
DisplayInstruction* copy_into(DisplayInstruction* kept, size_t kept_bytes, const DisplayInstruction* src,
                              size_t bytes, bool& failed) {
  // After an earlier failure the kept array is dropped too, so each entry ends up either null or
  // owning its array and the record can be freed as usual.
  if (kept && (!src || bytes == 0 || kept_bytes != bytes || failed)) {
    std::free(kept);
    kept = nullptr;
  }
  if (!src || bytes == 0 || failed) return nullptr;
  if (!kept) return copy_of(src, bytes, failed);
  std::memcpy(kept, src, bytes);
  return kept;
}
}  // namespace

// A capture is a recapture into an empty record.
VideoState* capture_video_state() { return recapture_video_state(nullptr); }

// Takes over `rec`: on failure the record is freed and null returned, so a caller must replace its
// pointer with the result and not touch the old one.
VideoState* recapture_video_state(VideoState* rec, bool with_frame) {
  if (!rec) {
    rec = static_cast<VideoState*>(video_alloc(sizeof(VideoState)));
    if (!rec) return nullptr;
    // Zeroing makes the kept arrays and the frame null and their sizes 0, so a new record takes
    // the same path as a reused one.
    std::memset(rec, 0, sizeof *rec);
  }
  // The record's arrays and sizes are set aside first, because the copy of `video` below
  // overwrites both; without this the arrays would leak.
  DisplayInstruction* fct_kept[kFctSlots];
  size_t fct_kept_bytes[kFctSlots];
  DisplayInstruction* lct_kept[kLctSlots];
  size_t lct_kept_bytes[kLctSlots];
  for (int i = 0; i < kFctSlots; ++i) {
    fct_kept[i] = rec->driver.fct[i].instructions;
    fct_kept_bytes[i] = fct_bytes(rec->driver.fct[i]);
  }
  for (int i = 0; i < kLctSlots; ++i) {
    lct_kept[i] = rec->driver.lct[i].cells;
    lct_kept_bytes[i] = lct_bytes(rec->driver.lct[i]);
  }
  // For a moment the record's entries hold the live arrays' addresses. The two loops below replace
  // every one, even once `failed` is set, so freeing a failed record cannot free live arrays.
  std::memcpy(&rec->driver, &video, sizeof video);
  rec->pointer = pointer_state;
  bool failed = false;
  for (int i = 0; i < kFctSlots; ++i)
    rec->driver.fct[i].instructions =
        copy_into(fct_kept[i], fct_kept_bytes[i], video.fct[i].instructions, fct_bytes(video.fct[i]), failed);
  for (int i = 0; i < kLctSlots; ++i)
    rec->driver.lct[i].cells =
        copy_into(lct_kept[i], lct_kept_bytes[i], video.lct[i].cells, lct_bytes(video.lct[i]), failed);
  // A record without a frame makes a later restore leave the live picture as it is.
  if (!with_frame) {
    std::free(rec->frame);
    rec->frame = nullptr;
  } else if (host_frame && !failed) {
    // The frame has a fixed size, so an existing buffer fits without a size check.
    if (!rec->frame) rec->frame = static_cast<uint32_t*>(video_alloc(kFramePixels * sizeof(uint32_t)));
    if (rec->frame)
      std::memcpy(rec->frame, host_frame, kFramePixels * sizeof(uint32_t));
    else
      failed = true;
  } else if (!host_frame) {
    std::free(rec->frame);
    rec->frame = nullptr;
  }
  if (failed) {
    free_video_state(rec);
    return nullptr;
  }
  return rec;
}

void free_video_state(VideoState* rec) {
  if (!rec) return;
  free_arrays(rec->driver);
  std::free(rec->frame);
  std::free(rec);
}

// Works in two phases: every allocation is made before the live state is touched, so -1 means
// nothing changed. The record is only read and can be restored again.
int restore_video_state(const VideoState* rec) {
  if (!rec) return -1;
  // Destinations first: a live array of the captured size is reused, any other is new.
  DisplayInstruction* fct_dst[kFctSlots] = {};
  DisplayInstruction* lct_dst[kLctSlots] = {};
  bool fct_new[kFctSlots] = {}, lct_new[kLctSlots] = {};
  bool failed = false;
  for (int i = 0; i < kFctSlots && !failed; ++i) {
    const FctEntry& want = rec->driver.fct[i];
    const FctEntry& live = video.fct[i];
    // The destination stays null, so the second phase frees any live array in this slot.
    if (!want.instructions) continue;
    if (live.instructions && live.length == want.length) {
      fct_dst[i] = live.instructions;
    } else if ((fct_dst[i] = static_cast<DisplayInstruction*>(video_alloc(fct_bytes(want))))) {
      fct_new[i] = true;
    } else {
      failed = true;
    }
  }
  for (int i = 0; i < kLctSlots && !failed; ++i) {
    const LctEntry& want = rec->driver.lct[i];
    const LctEntry& live = video.lct[i];
    if (!want.cells) continue;
    if (live.cells && live.rows == want.rows) {
      lct_dst[i] = live.cells;
    } else if ((lct_dst[i] = static_cast<DisplayInstruction*>(video_alloc(lct_bytes(want))))) {
      lct_new[i] = true;
    } else {
      failed = true;
    }
  }
  if (failed) {
    // Only arrays allocated here are given back; the other destinations still belong to the live
    // tables.
    for (int i = 0; i < kFctSlots; ++i)
      if (fct_new[i]) std::free(fct_dst[i]);
    for (int i = 0; i < kLctSlots; ++i)
      if (lct_new[i]) std::free(lct_dst[i]);
    return -1;
  }

  for (int i = 0; i < kFctSlots; ++i) {
    if (fct_dst[i]) std::memcpy(fct_dst[i], rec->driver.fct[i].instructions, fct_bytes(rec->driver.fct[i]));
    // Must come before `video` is overwritten, which would lose the old addresses. A reused array
    // is its own destination and is kept.
    if (video.fct[i].instructions && video.fct[i].instructions != fct_dst[i]) std::free(video.fct[i].instructions);
  }
  for (int i = 0; i < kLctSlots; ++i) {
    if (lct_dst[i]) std::memcpy(lct_dst[i], rec->driver.lct[i].cells, lct_bytes(rec->driver.lct[i]));
    if (video.lct[i].cells && video.lct[i].cells != lct_dst[i]) std::free(video.lct[i].cells);
  }
  std::memcpy(&video, &rec->driver, sizeof video);
  // The copy brought in the record's addresses; putting the destinations back keeps the live state
  // and the record from sharing, and later both freeing, the same arrays.
  for (int i = 0; i < kFctSlots; ++i) video.fct[i].instructions = fct_dst[i];
  for (int i = 0; i < kLctSlots; ++i) video.lct[i].cells = lct_dst[i];
  pointer_state = rec->pointer;
  if (rec->frame && host_frame) std::memcpy(host_frame, rec->frame, kFramePixels * sizeof(uint32_t));
  return 0;
}
