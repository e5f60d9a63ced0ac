// The module directory, module files from the disc, and process creation from a module
// header.
#include "runtime/cdrtos/modules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/time_base.h"

ModuleEntry module_table[kModuleSlots];
int32_t module_count;

namespace {

// Modules whose translated code was built for a fixed address.
struct FixedLoad {
  const char* name;
  uint32_t address;
  uint32_t room;  // bytes up to whatever lies after it
};
// The intro module sits right below the main module.
constexpr FixedLoad kFixedLoads[] = {{kIntroModuleName, kIntroModuleAddress, kMainModuleAddress - kIntroModuleAddress}};

bool same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = uint8_t(x + 32);
    if (y >= 'A' && y <= 'Z') y = uint8_t(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

constexpr uint32_t kHeaderBytes = 48;
// The header fields up to the stack size, which a process is made from.
constexpr uint32_t kProcessHeaderBytes = kModStackSize + 4;
constexpr uint32_t kProgramType = 1;  // the high byte of the type and language word

// What is wrong with a module's header, or empty. `header` holds the first bytes of the
// module (zeros past `size`); `size` is how many bytes hold it, the file's or, `in_memory`,
// those of memory from its address. Checked: the sync word, a size that they hold and an entry
// inside the module; and for a program module, or one that is to run (`runs`), data and
// stack sizes that emulated memory can hold.
std::string header_fault(const uint8_t* header, uint32_t size, bool in_memory, bool runs) {
  char text[160];
  if (size < kHeaderBytes) {
    std::snprintf(text, sizeof text, "the file holds %u bytes, less than a module header's %u", size, kHeaderBytes);
    return text;
  }
  const uint32_t sync = read_be16(header + kModSync);
  const uint32_t module_size = read_be32(header + kModSize);
  const uint32_t data_size = read_be32(header + kModDataSize), stack_size = read_be32(header + kModStackSize);
  runs = runs || read_be16(header + kModTypeLang) >> 8 == kProgramType;
  if (sync != kModSyncCode)
    std::snprintf(text, sizeof text, "its sync word reads 0x%04X, not 0x%04X", sync, kModSyncCode);
  else if (module_size < kHeaderBytes)
    std::snprintf(text, sizeof text, "its size field reads %u", module_size);
  else if (module_size > size)
    std::snprintf(text, sizeof text, in_memory ? "its size field reads %u, more than the %u bytes of memory from it"
                                               : "its size field reads %u, more than the file's %u bytes",
                  module_size, size);
  else if (module_size < kModExec + 4)
    std::snprintf(text, sizeof text, "its %u bytes end before its execution offset", module_size);
  else if (const uint32_t exec = read_be32(header + kModExec); exec >= module_size)
    std::snprintf(text, sizeof text, "its execution offset 0x%X lies past its end (%u bytes)", exec, module_size);
  else if (runs && uint64_t(data_size) + stack_size > kMemorySize)
    std::snprintf(text, sizeof text,
                  "its data and stack sizes (0x%X and 0x%X bytes) exceed the emulated memory (0x%X bytes)", data_size,
                  stack_size, unsigned(kMemorySize));
  else
    return std::string();
  return text;
}

std::string file_fault(const uint8_t* image, uint32_t size, bool runs) {
  uint8_t header[kProcessHeaderBytes] = {};
  std::memcpy(header, image, size < sizeof header ? size : sizeof header);
  return header_fault(header, size, false, runs);
}

void report_damaged(const char* name, const std::string& fault) {
  log_line(1, "module '%s' is damaged: %s", escape_text(name, std::strlen(name)).c_str(), fault.c_str());
}

uint64_t round16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

ModuleEntry* add_entry(uint32_t address, uint32_t size) {
  char name[32];
  read_name_string(address + (read32(address + kModName) & kAddressMask), name, sizeof name);
  if (module_count >= kModuleSlots) {
    // The directory has 16 entries: the module stays in memory but cannot be found by name.
    log_line(1, "module directory full: '%s' at %06x not registered", escape_text(name, std::strlen(name)).c_str(),
             address);
    return nullptr;
  }
  ModuleEntry& e = module_table[module_count++];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, name, sizeof e.name);
  e.address = address;
  e.size = size;
  e.link_count = 1;
  return &e;
}

// Relocation list: groups of {word high byte, word count, count words}; count 0 ends it.
// Returns the address after the list.
uint32_t relocate(uint32_t list, uint32_t data, uint32_t add) {
  // A list with no end would walk all of memory; one pass over it is the most it can mean.
  uint64_t walked = 0;
  while (walked < kMemorySize) {
    uint32_t high = read16(list) & 0xFF;
    uint32_t count = read16(list + 2);
    list += 4;
    walked += 4;
    if (count == 0) break;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t at = data + (high << 16 | read16(list));
      write32(at, read32(at) + add);
      list += 2;
    }
    walked += 2 * uint64_t(count);
  }
  return list;
}

}  // namespace

void clear_modules() {
  std::memset(module_table, 0, sizeof module_table);
  module_count = 0;
}

void read_name_string(uint32_t address, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  size_t n = 0;
  if (capacity >= 2) {
    for (; n < capacity - 1; ++n) {
      char ch = char(read8(address + uint32_t(n)));
      if (ch == 0 || ch == '\n' || ch == '\r' || ch == ' ') break;
      buffer[n] = ch;
    }
  }
  buffer[n] = 0;
}

ModuleEntry* find_module(const char* name) {
  for (int i = 0; i < module_count; ++i)
    if (same_name(module_table[i].name, name)) return &module_table[i];
  return nullptr;
}

ModuleEntry* place_module_file(const char* name, const uint8_t* bytes, uint32_t size) {
  uint32_t address = 0;
  for (const FixedLoad& f : kFixedLoads) {
    if (!same_name(f.name, name)) continue;
    if (size > f.room) {
      log_line(1, "module file '%s' (%u bytes) does not fit at %06x (room for %u); not loaded",
               escape_text(name, std::strlen(name)).c_str(), size, f.address, f.room);
      return nullptr;
    }
    address = f.address;
  }
  if (!address) address = alloc_os_memory(size);
  if (!address) {
    log_line(1, "module file '%s' of %u bytes: no free block of memory for it, not loaded",
             escape_text(name, std::strlen(name)).c_str(), size);
    return nullptr;
  }
  mem_copy_in(address, bytes, size);

  ModuleEntry* first = nullptr;
  for (uint64_t offset = 0; offset + 48 <= size && read16(address + uint32_t(offset)) == kModSyncCode;) {
    uint32_t module = address + uint32_t(offset);
    uint32_t module_size = read32(module + kModSize);
    ModuleEntry* e = add_entry(module, module_size);
    if (e) {
      log_line(1, "loaded module '%s' at %06x size %x", escape_text(e->name, std::strlen(e->name)).c_str(), module,
               module_size);
      if (!first) first = e;
    }
    if (module_size == 0) break;
    offset += (uint64_t(module_size) + 3) & ~uint64_t(3);
  }
  return first;
}

bool module_sound(const ModuleEntry* e, const char* name, bool runs) {
  uint8_t header[kProcessHeaderBytes];
  mem_copy_out(header, e->address, sizeof header);
  const std::string fault = header_fault(header, uint32_t(kMemorySize - (e->address & kAddressMask)), true, runs);
  if (fault.empty()) return true;
  report_damaged(name, fault);
  return false;
}

ModuleEntry* load_module_file(const char* name, bool* damaged) {
  if (damaged) *damaged = false;
  if (ModuleEntry* e = find_module(name)) {
    if (!module_sound(e, name, false)) {
      if (damaged) *damaged = true;
      return nullptr;
    }
    ++e->link_count;
    return e;
  }
  const DiscFile* file = disc_lookup(name);
  if (!file) return nullptr;
  const std::string shown = escape_text(name, std::strlen(name));
  // Refused before anything is allocated or read: a bad size on the disc would otherwise
  // read most of the image into memory, only to be refused after.
  if (file->size > kMemorySize) {
    log_line(1, "module file '%s' holds %u bytes, more than the emulated memory's %u: not loaded", shown.c_str(),
             file->size, unsigned(kMemorySize));
    return nullptr;
  }
  if (!disc_file_in_image(file)) {
    log_line(1, "module file '%s' of %u bytes at lsn %u runs past the end of the disc image: not loaded",
             shown.c_str(), file->size, file->lsn);
    return nullptr;
  }
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (disc_read_file(file, &bytes, &size) != 0) {
    log_line(1, "module file '%s' of %u bytes could not be read: out of host memory", shown.c_str(), file->size);
    return nullptr;
  }
  // Checked before it is placed: a damaged module takes no memory and enters no directory.
  if (const std::string fault = file_fault(bytes, size, false); !fault.empty()) {
    std::free(bytes);
    report_damaged(name, fault);
    if (damaged) *damaged = true;
    return nullptr;
  }
  ModuleEntry* e = place_module_file(name, bytes, size);
  std::free(bytes);
  return e;
}

uint32_t create_process(uint32_t module, int32_t pid, uint32_t parameters, uint32_t parameter_size,
                        uint32_t extra_memory, uint32_t paths) {
  uint32_t exec = read32(module + kModExec);
  uint32_t data_size = read32(module + kModDataSize);
  uint32_t stack_size = read32(module + kModStackSize);
  uint32_t init_data = read32(module + kModInitData);
  uint32_t relocation = read32(module + kModRelocation);

  // 64-bit: a size beyond 4 GB must not wrap into a small block.
  uint64_t params = round16(parameter_size);
  uint64_t size = round16(uint64_t(extra_memory) + data_size + stack_size + 256 + params);
  if (size == 0) size = 16;
  uint32_t data = size <= 0xFFFFFFF0u ? alloc_os_memory(uint32_t(size)) : 0;
  if (!data) fatal_error("out of memory creating process");
  uint32_t top = data + uint32_t(size);

  // An offset of 0 would name the module header itself: the module has no such block.
  if (init_data) {
    uint32_t block = module + init_data;
    uint32_t dest = read32(block);
    uint32_t count = read32(block + 4);
    mem_move(data + dest, block + 8, count > kMemorySize ? kMemorySize : count);
  }
  if (relocation) {
    uint32_t second = relocate(module + relocation, data, module);
    relocate(second, data, data);
  }

  timebase.event_flag = 0;
  cpu = CpuState{};
  uint32_t p = top - uint32_t(params) - 16;
  for (uint32_t i = 0; i < parameter_size; ++i) write8(p + i, read8(parameters + i));

  cpu.d[0] = uint32_t(pid);
  cpu.d[1] = 0;
  cpu.d[2] = 128;
  cpu.d[3] = paths;
  cpu.d[5] = parameter_size;
  cpu.d[6] = uint32_t(size);
  cpu.a[1] = top;
  cpu.a[3] = module;
  cpu.a[5] = p;
  cpu.a[6] = data + 0x8000;
  cpu.a[7] = p;
  cpu.pc = module + exec;
  return data;
}

namespace {
constexpr uint32_t kMainModuleRoom = kArenaStart - kMainModuleAddress;

[[noreturn]] void too_large(uint32_t size) {
  // Past its place it would overwrite the start of the system memory arena.
  fatal_error("main module '%s' is too large for its place (%u bytes, room for %u)", kMainModuleName, size,
              kMainModuleRoom);
}

}  // namespace

void load_main_module(const uint8_t* image, uint32_t size) {
  if (size > kMainModuleRoom) too_large(size);
  const std::string fault = file_fault(image, size, true);
  if (!fault.empty()) fatal_error("program module '%s' is damaged: %s", kMainModuleName, fault.c_str());
  mem_copy_in(kMainModuleAddress, image, size);
  ModuleEntry* e = add_entry(kMainModuleAddress, read32(kMainModuleAddress + kModSize));
  uint32_t data = create_process(kMainModuleAddress, 1, 0, 0, 0, 3);
  expected_a5 = data + 8 + read32(data + 4);
  const std::string name = e ? escape_text(e->name, std::strlen(e->name)) : std::string("?");
  log_line(1, "main module '%s' at %06x, data %06x, a5=%06x, entry %06x", name.c_str(), kMainModuleAddress, data,
           expected_a5, cpu.pc);
}

namespace {
// Why the main module is not in the file table: the disc is another one only when its tree was
// read whole; else what kept the walk from it, which is all that a Windows box shows.
std::string not_found_text() {
  std::string text = std::string("program module '") + kMainModuleName + "' not found on the disc";
  const std::string& damage = disc_walk_damage();
  const int left_out = disc_files_left_out();
  if (damage.empty() && left_out == 0) return text + " (is this the right game?)";
  if (!damage.empty()) text += ": its directory is damaged (" + damage + ")";
  if (left_out > 0) {
    text += damage.empty() ? ": " : "; also, ";
    text += "the file table holds only " + std::to_string(kDiscFileSlots) + " files, and it may be " +
            (left_out == 1 ? std::string("the one") : "among the " + std::to_string(left_out)) + " left out";
  }
  return text;
}
}  // namespace

void load_main_module_from_disc() {
  const DiscFile* file = disc_lookup(kMainModuleName);
  if (!file) fatal_error("%s", not_found_text().c_str());
  // A module cut by the image's end would run with zeros for its missing part.
  if (!disc_file_in_image(file)) {
    if (disc_file_past_image(file))
      fatal_error("could not read program module '%s': it lies past the end of the disc image (truncated image?)",
                  kMainModuleName);
    fatal_error("could not read program module '%s': the disc image ends inside it (truncated image?)",
                kMainModuleName);
  }
  // Refused before it is read: a bad size would read most of the image first.
  if (file->size > kMainModuleRoom) too_large(file->size);
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (disc_read_file(file, &image, &size) != 0) fatal_error("could not read program module '%s'", kMainModuleName);
  load_main_module(image, size);
  std::free(image);
}

namespace {
void link_results(const ModuleEntry* e) {
  cpu.a[1] = e->address + read32(e->address + kModExec);
  cpu.a[2] = e->address;
  cpu.d[0] = read16(e->address + kModTypeLang);
  cpu.d[1] = read16(e->address + kModAttrRev);
  os_ok();
}
}  // namespace

uint32_t sys_f_link(uint32_t pc) {
  char name[64];
  read_name_string(cpu.a[0], name, sizeof name);
  std::string shown = escape_text(name, std::strlen(name));
  ModuleEntry* e = find_module(name);
  if (!e) log_line(1, "F$Link '%s' failed", shown.c_str());
  if (!e || !module_sound(e, name, false)) {
    os_fail(E_MNF);
    return pc;
  }
  ++e->link_count;
  link_results(e);
  log_line(1, "F$Link '%s' -> %06x", shown.c_str(), e->address);
  return pc;
}

uint32_t sys_f_load(uint32_t pc) {
  char name[64];
  read_name_string(cpu.a[0], name, sizeof name);
  std::string shown = escape_text(name, std::strlen(name));
  const char* slash = std::strrchr(name, '/');
  bool damaged = false;
  ModuleEntry* e = load_module_file(slash ? slash + 1 : name, &damaged);
  if (!e) {
    if (!damaged) log_line(1, "F$Load '%s' failed", shown.c_str());
    os_fail(E_PNNF);
    return pc;
  }
  link_results(e);
  log_line(1, "F$Load '%s' -> %06x", shown.c_str(), e->address);
  return pc;
}
