// Snapshot parts of the OS (free list, processes, signals, alarms, scheduler timers, paths,
// modules) and of the CD file manager. NVRAM file contents are never part of a snapshot:
// only which NVRAM paths had a host file and where it stood.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/log.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/run_options.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/time_base.h"

struct OsState {
  FreeBlock* free_list;
  ForkRecord fork;
  ProcessEntry processes[kProcessSlots];
  int32_t current_slot;
  AlarmEntry alarms[kAlarmSlots];
  int32_t next_alarm_id;
  int64_t next_field_time, next_sector_time, field_period, sector_period;
  PathEntry paths[kPathSlots];  // host file handles cleared
  int32_t had_host_file[kPathSlots];
  int64_t position[kPathSlots];  // -1 when none
  ModuleEntry modules[kModuleSlots];
  int32_t module_count;
  int32_t next_pid;
  std::string save_folder;
  uint64_t host_io;  // nvram_host_io at the capture
};

namespace {
// The positions the last capture asked the host for: a run-ahead pass captures every field,
// and while no NVRAM host file has been touched since, they still stand.
uint64_t told_at = ~uint64_t(0);
FILE* told_file[kPathSlots];
int64_t told_position[kPathSlots];

int64_t host_position(int slot, FILE* f) {
  if (told_at == nvram_host_io && told_file[slot] == f) return told_position[slot];
  const long p = std::ftell(f);
  told_file[slot] = f;
  told_position[slot] = p < 0 ? -1 : int64_t(p);
  return told_position[slot];
}
}  // namespace

OsState* capture_os_state() {
  OsState* s = new (std::nothrow) OsState();
  if (!s) return nullptr;
  s->free_list = clone_free_list(free_list_head);
  if (free_list_head && !s->free_list) {
    delete s;
    return nullptr;
  }
  s->fork = fork_record;
  std::memcpy(s->processes, process_table, sizeof s->processes);
  s->current_slot = current_slot;
  std::memcpy(s->alarms, alarm_table, sizeof s->alarms);
  s->next_alarm_id = next_alarm_id;
  s->next_field_time = timebase.next_field_time;
  s->next_sector_time = timebase.next_sector_time;
  s->field_period = timebase.field_period;
  s->sector_period = timebase.sector_period;
  std::memcpy(s->paths, path_table, sizeof s->paths);
  for (int i = 0; i < kPathSlots; ++i) {
    s->had_host_file[i] = path_table[i].host_file != nullptr;
    s->position[i] = -1;
    if (path_table[i].host_file) s->position[i] = host_position(i, path_table[i].host_file);
    s->paths[i].host_file = nullptr;  // the host files stay open with the live paths
  }
  std::memcpy(s->modules, module_table, sizeof s->modules);
  s->module_count = module_count;
  s->next_pid = next_pid;
  told_at = nvram_host_io;
  s->host_io = nvram_host_io;
  try {
    s->save_folder = run_options.save_folder;
  } catch (const std::bad_alloc&) {
    free_os_state(s);
    return nullptr;
  }
  return s;
}

void free_os_state(OsState* part) {
  if (!part) return;
  release_free_list(part->free_list);
  delete part;
}

namespace {
bool same_name(const PathEntry& a, const PathEntry& b) { return std::strncmp(a.name, b.name, sizeof a.name) == 0; }

// Opens the host file of an NVRAM path again, as I$Open would: "r+b" when the path was
// opened for writing (so a file first made by I$Create is not emptied), else "rb". A path that
// an I$Create opened writes into its new file until its close, and is reopened on that.
FILE* reopen_nvram(const PathEntry& path) {
  const std::string file = nvram_host_path_of(path.name);
  if (file.empty()) return nullptr;
  if (path.replacing) return open_nvram_host_file(nvram_new_path(file), "r+b");
  return open_nvram_host_file(file, (path.mode & 2) && !path.read_only ? "r+b" : "rb");
}
}  // namespace

int restore_os_state(const OsState* part) {
  if (!part) return -1;
  FreeBlock* copy = clone_free_list(part->free_list);
  if (part->free_list && !copy) return -1;

  // Live host files: a path that the part has too, on the same NVRAM file, keeps its open
  // file; every other one is closed. A file shared by two paths is closed once, and never
  // while another path keeps it.
  PathEntry live[kPathSlots];
  std::memcpy(live, path_table, sizeof live);
  bool keep[kPathSlots] = {};
  for (int i = 0; i < kPathSlots; ++i)
    keep[i] = live[i].host_file && live[i].type == kPathNvram && part->paths[i].type == kPathNvram &&
              part->had_host_file[i] && same_name(live[i], part->paths[i]) &&
              live[i].replacing == part->paths[i].replacing;
  for (int i = 0; i < kPathSlots; ++i) {
    FILE* f = live[i].host_file;
    if (!f || keep[i]) continue;
    bool still_needed = false;
    for (int j = 0; j < kPathSlots; ++j)
      if (live[j].host_file == f && (keep[j] || (j < i && !keep[j]))) still_needed = true;
    if (!still_needed) {
      ++nvram_host_io;
      std::fclose(f);
    }
  }

  release_free_list(free_list_head);
  free_list_head = copy;
  std::memcpy(process_table, part->processes, sizeof process_table);
  fork_record = part->fork;
  current_slot = part->current_slot >= 0 && part->current_slot < kProcessSlots ? part->current_slot : -1;
  std::memcpy(alarm_table, part->alarms, sizeof alarm_table);
  next_alarm_id = part->next_alarm_id;
  timebase.next_field_time = part->next_field_time;
  timebase.next_sector_time = part->next_sector_time;
  timebase.field_period = part->field_period;
  timebase.sector_period = part->sector_period;
  std::memcpy(path_table, part->paths, sizeof path_table);

  // A kept file that nothing has touched since the capture still stands where it stood.
  const bool untouched = part->host_io == nvram_host_io;
  for (int i = 0; i < kPathSlots; ++i) {
    if (!part->had_host_file[i] || path_table[i].type != kPathNvram) continue;
    if (!keep[i]) ++nvram_host_io;
    FILE* f = keep[i] ? live[i].host_file : reopen_nvram(path_table[i]);
    if (!f) {
      // The file was deleted since the state was saved, or is no save now: the path stays open
      // without it, so that reads give end of file and writes fail, instead of the whole
      // restore failing.
      log_line(1, "NVRAM file of path %d ('%s') is gone or refused; the path has no file now", i,
               escape_text(path_table[i].name, std::strlen(path_table[i].name)).c_str());
      path_table[i].host_file = nullptr;
      continue;
    }
    bool ok = true;
    if (f) path_table[i].host_file = f;
    if (ok && part->position[i] >= 0 && !(keep[i] && untouched)) {
      ++nvram_host_io;
      ok = std::fseek(f, long(part->position[i]), SEEK_SET) == 0;
    }
    if (!ok) {
      // The later paths stay without host files; kept files that no path holds now close.
      for (int j = i + 1; j < kPathSlots; ++j) {
        FILE* g = live[j].host_file;
        if (!keep[j]) continue;
        bool held = false;
        for (int k = 0; k < kPathSlots; ++k) held = held || path_table[k].host_file == g;
        for (int k = i + 1; k < j; ++k) held = held || (keep[k] && live[k].host_file == g);  // closed already
        if (!held) {
          ++nvram_host_io;
          std::fclose(g);
        }
      }
      return -1;
    }
  }

  std::memcpy(module_table, part->modules, sizeof module_table);
  module_count = part->module_count;
  next_pid = part->next_pid;
  run_options.save_folder = part->save_folder;
  return 0;
}

// ---- the CD file manager part ------------------------------------------------------------

struct CdfmState {
  size_t size;
  void* data;
};

CdfmState* capture_cdfm_state() {
  CdfmState* s = static_cast<CdfmState*>(std::calloc(1, sizeof(CdfmState)));
  if (!s) return nullptr;
  s->size = cdfm_state_size();
  s->data = std::malloc(s->size ? s->size : 1);
  if (!s->data) {
    std::free(s);
    return nullptr;
  }
  cdfm_save_state(s->data);
  return s;
}

void free_cdfm_state(CdfmState* part) {
  if (!part) return;
  std::free(part->data);
  std::free(part);
}

int restore_cdfm_state(const CdfmState* part) {
  if (!part || part->size != cdfm_state_size()) return -1;
  cdfm_load_state(part->data);
  return 0;
}
