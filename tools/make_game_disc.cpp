// make_game_disc: writes the whole game's scenario disc (the test kit's game_disc) as the
// pieces of a real disc image, for make_disc and make_module to put together.
//
//   make_game_disc FOLDER
//
// The scenario is built on the kit's machine exactly as the end-to-end tests build it; then
//   FOLDER/game_body.bin    module memory from the body's start (0x100050) to its last byte
//                           the scenario wrote: the tables the code reads from the module,
//                           and the packed initialised data of the globals below A5
//   FOLDER/game_idata.bin   the process data area as the start-up must leave it: the start-up
//                           words, the globals below A5, the positive globals (which the
//                           start-up moves up to A5 + 32) and the scenario's other blocks
//   FOLDER/game_refs.bin    the longs of that data which point into it (relocated on load)
//   FOLDER/game_disc.txt    the make_disc manifest: the game's files with every sector the
//                           scenario describes (subheader as scripted, user data as bytes),
//                           and holes for the rest
//   FOLDER/sectors/*        the sectors' user data and the Form 1 files
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game_routines.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/init_data_table.h"
#include "game/testkit/kit.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/memory.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kModule = 0x100000, kBody = kModule + 0x50;
// The kit's data area: A5 at +0x8000, 0x20000 bytes with the stack at its top.
constexpr uint32_t kA5Offset = 0x8000;
// The positive globals the start-up copies from the data's start (+8) up to A5 + 32.
constexpr uint32_t kPositive = 0x800;
// The scenario's own blocks (texts, argument strings) follow the positive globals.
constexpr uint32_t kBlocksAt = kA5Offset + 32 + kPositive;
constexpr size_t kRaw = 2352;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_game_disc: %s\n", what.c_str());
  std::exit(1);
}

void write_file(const fs::path& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  if (!out) fail("cannot write " + path.string());
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (24 - 8 * s));
}
uint32_t get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

Bytes memory_bytes(uint32_t from, uint32_t to) {
  Bytes b(to - from);
  for (uint32_t a = from; a < to; ++a) b[a - from] = uint8_t(read8(a));
  return b;
}

// ---- the module ---------------------------------------------------------------------------------

void write_module(const fs::path& folder, uint32_t blocks) {
  // The body: the code's own tables; the translated routines need no bytes of their own.
  uint32_t end = kArenaStart;
  while (end > kBody && read8(end - 1) == 0) --end;

  // The data area: the kit's area up to its positive globals, and its blocks after them.
  const uint32_t area = cpu.a[5] - kA5Offset;
  const uint32_t probe = alloc_os_memory(16);
  const uint32_t blocks_end = probe > blocks ? probe : blocks;
  Bytes data = memory_bytes(area, area + kBlocksAt);
  const Bytes tail = memory_bytes(blocks, blocks_end);
  data.insert(data.end(), tail.begin(), tail.end());
  // The positive globals at the data's start, whence the start-up copies them.
  std::copy(data.begin() + kA5Offset + 32, data.begin() + kA5Offset + 32 + kPositive, data.begin() + 8);
  put32(data, 0, 32 + kPositive);     // their length, from A5 (and the stack's lower limit)
  put32(data, 4, kA5Offset - 8);      // A5 from the data's start + 8
  // Pointers into the area or its blocks become data offsets, relocated on load.
  Bytes refs;
  for (size_t at = 8; at + 4 <= data.size(); at += 2) {
    const uint32_t v = get32(data, at);
    uint32_t offset;
    if (v >= area && v < area + kBlocksAt) offset = v - area;
    else if (v >= blocks && v < blocks_end) offset = v - blocks + kBlocksAt;
    else continue;
    put32(data, at, offset);
    refs.resize(refs.size() + 4);
    put32(refs, refs.size() - 4, uint32_t(at));
    at += 2;
  }
  write_file(folder / "game_idata.bin", data);
  write_file(folder / "game_refs.bin", refs);

  // The globals below A5 once more as the module's packed initialised data, which the start-up
  // unpacks over them: their pointers A5-relative and relocated by the unpacker.
  const uint32_t below = kit::game_disc::globals_below_a5();
  const uint32_t first = kA5Offset - below;
  Bytes globals(data.begin() + first, data.begin() + kA5Offset);
  std::set<uint32_t> relocated;
  for (size_t k = 0; k < refs.size(); k += 4) {
    const uint32_t at = get32(refs, k);
    if (at < first || at + 4 > kA5Offset) continue;
    relocated.insert(at - first);
    put32(globals, at - first, get32(data, at) - kA5Offset);
  }
  const Bytes table = kit::game_disc::pack_init_data(globals, relocated);
  for (uint32_t k = 0; k < table.size(); ++k) write8(kInitDataTable + uint32_t(k), table[k]);
  end = (std::max(end, kInitDataTable + uint32_t(table.size())) + 1) & ~1u;
  write_file(folder / "game_body.bin", memory_bytes(kBody, end));
}

// ---- the disc -----------------------------------------------------------------------------------

std::string kind_of(uint8_t submode) {
  if (submode & 0x02) return "video";
  if (submode & 0x04) return "audio";
  if (submode & 0x08) return "data";
  return "none";
}

void write_disc(const fs::path& folder) {
  const fs::path dir = folder / "sectors";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string manifest = "# The whole game's scenario disc, written by make_game_disc.\n";
  manifest += "file cdi_mirvo from=game.mod\n";
  uint8_t raw[kRaw];
  int payloads = 0;
  for (int f = 0; f < disc_file_count; ++f) {
    const DiscFile& file = disc_files[f];
    const std::string name = file.name;
    if (file.attributes & 0x8000) continue;
    const uint32_t count = disc_sector_count(file.size);
    if (file.file_number == 0) {
      uint8_t* bytes = nullptr;
      uint32_t size = 0;
      if (disc_read_file(&file, &bytes, &size) != 0) fail("cannot read " + name);
      write_file(dir / name, Bytes(bytes, bytes + size));
      std::free(bytes);
      manifest += "file " + name + " from=sectors/" + name + "\n";
      continue;
    }
    manifest += "rt " + name + " fnum=" + std::to_string(file.file_number) + "\n";
    uint32_t gap = 0;
    for (uint32_t s = 0; s < count; ++s) {
      disc_read_sector(file.lsn + s, raw);
      const bool empty = std::all_of(raw + 16, raw + kRaw, [](uint8_t b) { return b == 0; });
      if (empty) {
        ++gap;
        continue;
      }
      if (gap) manifest += "gap " + std::to_string(gap) + "\n";
      gap = 0;
      const uint8_t fnum = raw[16], channel = raw[17], submode = raw[18], coding = raw[19];
      const bool form2 = submode & 0x20;
      const size_t user = form2 ? 2324 : 2048;
      const uint8_t* data = raw + 24;
      std::string line = "sec " + std::to_string(channel) + " " + kind_of(submode);
      if (!form2) line += " form1";
      if (submode & 0x01) line += " eor";
      if (submode & 0x10) line += " trig";
      if (submode & 0x80) line += " eof";
      line += " ci=" + std::to_string(coding) + " fnum=" + std::to_string(fnum);
      if (std::all_of(data, data + user, [&](uint8_t b) { return b == data[0]; })) {
        line += " fill=" + std::to_string(data[0]);
      } else {
        size_t used = user;
        while (used > 0 && data[used - 1] == 0) --used;
        const std::string payload = "s" + std::to_string(payloads++);
        write_file(dir / payload, Bytes(data, data + used));
        line += " from=sectors/" + payload;
      }
      manifest += line + "\n";
    }
    if (gap) manifest += "gap " + std::to_string(gap) + "\n";
    manifest += "end\n";
  }
  std::ofstream out(folder / "game_disc.txt", std::ios::trunc);
  out << manifest;
  if (!out) fail("cannot write the manifest");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_game_disc FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  kit::reset();
  // The scenario's own blocks are those allocated from here on.
  const uint32_t blocks = alloc_os_memory(16);
  free_os_memory(blocks, 16);
  kit::game_disc::build();
  // What the player's run reaches beyond the kit's scenarios: the save slots' device.
  kit::put_string(nvr_device_name, "/nvr");
  write_disc(folder);
  write_module(folder, blocks);
  kit::finish();
  return 0;
}
