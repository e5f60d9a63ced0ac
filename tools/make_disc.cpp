// make_disc: builds a synthetic raw CD-i disc image (2,352-byte sectors) for tests.
//
//   make_disc OUTPUT [MANIFEST | -e DIRECTIVE]...
//
// Directives, one a line ('#' starts a comment), read in order from the manifests and the
// -e arguments:
//   label TEXT        the five label bytes (default "CD-I "; '_' stands for a space)
//   dir PATH          later entries go into directory PATH ("/" the root, "/a/b" nested;
//                     made on first use)
//   file NAME [size=N] [fnum=N] [seed=N] [from=HOSTFILE] [sysuse=N] [attr=N]
//                     a Form 1 file: the bytes of HOSTFILE (relative to the working folder),
//                     or N pattern bytes, byte k = (k + 7 * (k / 2048) + seed) & 0xFF
//   files PREFIX COUNT [size=N]
//                     COUNT pattern files named PREFIX0 .. PREFIX<COUNT-1>
//   rt NAME fnum=N [sysuse=N]
//                     starts an interleaved real-time file; its sectors follow, then "end"
//   sec CHAN KIND [x=N] [form1|form2] [eor] [eof] [trig] [ci=N] [fnum=N] [seed=N] [fill=N]
//       [group=PARAMS:SAMPLE] [from=HOSTFILE]
//                     N (default 1) sectors of channel CHAN; KIND video, audio, data or none
//                     (no type bit); Form 2 unless form1; fnum overrides the file's number.
//                     User data: bytes 0-1 the sector's index in the file, 2 the channel,
//                     3 the submode, byte k >= 4 (seed + k) & 0xFF, the seed being the index
//                     unless given; or every byte = fill;
//                     or 18 ADPCM sound groups, each of the 16 parameter bytes PARAMS (32 hex
//                     digits) and 112 sample bytes SAMPLE, the rest zeros; or the bytes of
//                     HOSTFILE (relative to the working folder, at most the sector's user
//                     data), the rest zeros
//   gap N             N sectors of a real-time file that hold nothing at all (no header),
//                     left as a hole in the image file
//   end               ends the real-time file
//   loop NAME         a directory record in the current directory that points back at the root
//   truncate BYTES    cuts the finished image to BYTES bytes
// sysuse=N keeps only the first N (0-10) bytes of a record's system-use area.
// Numbers take C notation (0x.. hex). A real-time file's directory size is sectors x 2,048.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kRaw = 2352;
constexpr size_t kData = 24;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_disc: %s\n", what.c_str());
  std::exit(1);
}

uint32_t number(const std::string& text) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end) fail("bad number '" + text + "'");
  return uint32_t(v);
}

struct RtSector {
  uint8_t channel, submode, coding, file_number;
  bool has_fill;
  uint8_t fill;
  bool has_seed;            // the counting pattern from `seed`, not from the index
  uint32_t seed;
  bool hole;                // a gap sector: all zero bytes
  bool has_groups;          // ADPCM sound groups
  uint8_t params[16];
  uint8_t sample;
  std::shared_ptr<std::vector<uint8_t>> given;  // user data from a host file, the rest zeros
};

constexpr uint32_t kSoundGroups = 18;
constexpr uint32_t kGroupBytes = 128;
constexpr uint32_t kGroupParams = 16;

// "PARAMS:SAMPLE": 16 hex bytes, a colon, one sample byte.
void sound_group(const std::string& text, RtSector& s, const std::string& where) {
  size_t colon = text.find(':');
  if (colon != 2 * kGroupParams) fail(where + ": group needs 32 hex digits, ':' and a sample byte");
  for (uint32_t i = 0; i < kGroupParams; ++i) {
    std::string byte = text.substr(2 * i, 2);
    if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) fail(where + ": bad hex in group");
    s.params[i] = uint8_t(std::strtoul(byte.c_str(), nullptr, 16));
  }
  s.sample = uint8_t(number(text.substr(colon + 1)));
  s.has_groups = true;
}

struct Node;
struct Entry {
  std::string name;
  bool is_dir = false;
  bool is_loop = false;  // a directory record pointing at the root
  Node* dir = nullptr;
  std::vector<uint8_t> bytes;  // Form 1 content
  bool realtime = false;
  std::vector<RtSector> sectors;
  uint8_t file_number = 0;
  uint16_t attributes = 0x0555;
  int sysuse = 10;
  uint32_t lsn = 0;
  uint32_t size = 0;
};

struct Node {
  std::string name;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Entry>> entries;
  uint32_t lsn = 0, sectors = 1;
  int number = 0;  // path table number, 1-based
};

struct Disc {
  std::string label = "CD-I ";
  Node root;
  std::vector<Node*> dirs{&root};  // path table order
  std::vector<std::unique_ptr<Node>> owned;
  Node* current = &root;
  Entry* open_rt = nullptr;
  long long truncate_to = -1;
};

std::map<std::string, std::string> options(const std::vector<std::string>& words, size_t from) {
  std::map<std::string, std::string> out;
  for (size_t i = from; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    if (eq == std::string::npos)
      out[words[i]] = "";
    else
      out[words[i].substr(0, eq)] = words[i].substr(eq + 1);
  }
  return out;
}

Node* find_dir(Disc& d, const std::string& path) {
  Node* at = &d.root;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    Node* next = nullptr;
    for (auto& e : at->entries)
      if (e->is_dir && !e->is_loop && e->name == part) next = e->dir;
    if (!next) {
      d.owned.push_back(std::make_unique<Node>());
      next = d.owned.back().get();
      next->name = part;
      next->parent = at;
      d.dirs.push_back(next);
      auto e = std::make_unique<Entry>();
      e->name = part;
      e->is_dir = true;
      e->dir = next;
      e->attributes = 0x8555;
      at->entries.push_back(std::move(e));
    }
    at = next;
  }
  return at;
}

std::vector<uint8_t> pattern(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  for (uint32_t k = 0; k < size; ++k) v[k] = uint8_t(k + 7 * (k / 2048) + seed);
  return v;
}

Entry& add_file(Disc& d, const std::string& name) {
  d.current->entries.push_back(std::make_unique<Entry>());
  Entry& e = *d.current->entries.back();
  e.name = name;
  return e;
}

void directive(Disc& d, const std::string& line, const std::string& where) {
  std::string text = line.substr(0, line.find('#'));
  std::stringstream ss(text);
  std::vector<std::string> w;
  for (std::string s; ss >> s;) w.push_back(s);
  if (w.empty()) return;
  const std::string& cmd = w[0];
  auto need = [&](size_t n) {
    if (w.size() < n) fail(where + ": '" + cmd + "' needs more words");
  };
  auto opt = options(w, cmd == "sec" ? 3 : 2);
  if (d.open_rt && cmd != "sec" && cmd != "gap" && cmd != "end") fail(where + ": 'end' missing before '" + cmd + "'");
  if (cmd == "label") {
    need(2);
    d.label = w[1];
    for (char& c : d.label)
      if (c == '_') c = ' ';
    d.label.resize(5, ' ');
  } else if (cmd == "dir") {
    need(2);
    d.current = find_dir(d, w[1]);
  } else if (cmd == "file") {
    need(2);
    Entry& e = add_file(d, w[1]);
    if (opt.count("from")) {
      std::ifstream in(opt["from"], std::ios::binary);
      if (!in) fail(where + ": cannot read " + opt["from"]);
      e.bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
      e.bytes = pattern(opt.count("size") ? number(opt["size"]) : 0, opt.count("seed") ? number(opt["seed"]) : 0);
    }
    if (opt.count("fnum")) e.file_number = uint8_t(number(opt["fnum"]));
    if (opt.count("sysuse")) e.sysuse = int(number(opt["sysuse"]));
    if (opt.count("attr")) e.attributes = uint16_t(number(opt["attr"]));
  } else if (cmd == "files") {
    need(3);
    uint32_t count = number(w[2]);
    for (uint32_t i = 0; i < count; ++i)
      add_file(d, w[1] + std::to_string(i)).bytes = pattern(opt.count("size") ? number(opt["size"]) : 16, i);
  } else if (cmd == "rt") {
    need(2);
    Entry& e = add_file(d, w[1]);
    e.realtime = true;
    e.attributes = 0x1D55;
    if (opt.count("fnum")) e.file_number = uint8_t(number(opt["fnum"]));
    if (opt.count("sysuse")) e.sysuse = int(number(opt["sysuse"]));
    d.open_rt = &e;
  } else if (cmd == "sec") {
    need(3);
    if (!d.open_rt) fail(where + ": 'sec' outside a real-time file");
    RtSector s{};
    s.channel = uint8_t(number(w[1]));
    const std::string& kind = w[2];
    if (kind == "video") s.submode = 0x02;
    else if (kind == "audio") s.submode = 0x04;
    else if (kind == "data") s.submode = 0x08;
    else if (kind != "none") fail(where + ": unknown sector kind " + kind);
    if (!opt.count("form1")) s.submode |= 0x20;
    if (opt.count("eor")) s.submode |= 0x01;
    if (opt.count("trig")) s.submode |= 0x10;
    if (opt.count("eof")) s.submode |= 0x80;
    s.coding = opt.count("ci") ? uint8_t(number(opt["ci"])) : 0;
    s.file_number = opt.count("fnum") ? uint8_t(number(opt["fnum"])) : d.open_rt->file_number;
    s.has_fill = opt.count("fill") != 0;
    s.fill = s.has_fill ? uint8_t(number(opt["fill"])) : 0;
    s.has_seed = opt.count("seed") != 0;
    s.seed = s.has_seed ? number(opt["seed"]) : 0;
    if (opt.count("group")) sound_group(opt["group"], s, where);
    if (opt.count("from")) {
      std::ifstream in(opt["from"], std::ios::binary);
      if (!in) fail(where + ": cannot read " + opt["from"]);
      s.given = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>());
      if (s.given->size() > ((s.submode & 0x20) ? 2324u : 2048u))
        fail(where + ": " + opt["from"] + " does not fit in one sector's user data");
    }
    uint32_t times = opt.count("x") ? number(opt["x"]) : 1;
    for (uint32_t i = 0; i < times; ++i) d.open_rt->sectors.push_back(s);
  } else if (cmd == "gap") {
    need(2);
    if (!d.open_rt) fail(where + ": 'gap' outside a real-time file");
    RtSector s{};
    s.hole = true;
    d.open_rt->sectors.resize(d.open_rt->sectors.size() + number(w[1]), s);
  } else if (cmd == "end") {
    if (!d.open_rt) fail(where + ": 'end' without 'rt'");
    d.open_rt = nullptr;
  } else if (cmd == "loop") {
    need(2);
    Entry& e = add_file(d, w[1]);
    e.is_dir = true;
    e.is_loop = true;
    e.attributes = 0x8555;
  } else if (cmd == "truncate") {
    need(2);
    d.truncate_to = number(w[1]);
  } else {
    fail(where + ": unknown directive '" + cmd + "'");
  }
}

// ---- writing ------------------------------------------------------------------------------

void put32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
uint8_t bcd(uint32_t v) { return uint8_t((v / 10) << 4 | (v % 10)); }

struct Image {
  std::vector<uint8_t> bytes;
  uint8_t* sector(uint32_t lsn, uint8_t fnum, uint8_t chan, uint8_t submode, uint8_t coding) {
    if (bytes.size() < size_t(lsn + 1) * kRaw) bytes.resize(size_t(lsn + 1) * kRaw, 0);
    uint8_t* s = &bytes[size_t(lsn) * kRaw];
    s[0] = 0;
    std::memset(s + 1, 0xFF, 10);
    s[11] = 0;
    uint32_t frames = lsn + 150;  // two-second lead-in
    s[12] = bcd(frames / (75 * 60));
    s[13] = bcd(frames / 75 % 60);
    s[14] = bcd(frames % 75);
    s[15] = 2;  // mode 2
    for (int k = 0; k < 2; ++k) {
      s[16 + 4 * k] = fnum;
      s[17 + 4 * k] = chan;
      s[18 + 4 * k] = submode;
      s[19 + 4 * k] = coding;
    }
    return s + kData;
  }
};

size_t record_length(const Entry* e, size_t name_len) {
  size_t s = 33 + name_len + ((name_len & 1) == 0 ? 1 : 0);
  return s + size_t(e ? e->sysuse : 10);
}

// One directory record at p; returns its length.
size_t write_record(uint8_t* p, const std::string& name, uint32_t lsn, uint32_t size, uint16_t attributes,
                    uint8_t fnum, int sysuse) {
  size_t n = name.size();
  size_t s = 33 + n + ((n & 1) == 0 ? 1 : 0);
  size_t len = s + size_t(sysuse);
  std::memset(p, 0, len);
  p[0] = uint8_t(len);
  put32(p + 6, lsn);
  put32(p + 14, size);
  p[25] = (attributes & 0x8000) ? 0x02 : 0x00;
  p[32] = uint8_t(n);
  std::memcpy(p + 33, name.data(), n);
  uint8_t su[10] = {};
  put16(su + 4, attributes);
  su[8] = fnum;
  std::memcpy(p + s, su, size_t(sysuse));
  return len;
}

// Lays out the records of a directory into 2,048-byte sectors; records never cross one.
std::vector<std::vector<uint8_t>> directory_sectors(const Disc& d, const Node& dir) {
  std::vector<std::vector<uint8_t>> out(1, std::vector<uint8_t>(2048, 0));
  size_t at = 0;
  auto place = [&](auto writer, size_t len) {
    if (at + len > 2048) {
      out.emplace_back(2048, 0);
      at = 0;
    }
    at += writer(out.back().data() + at);
  };
  const Node& parent = dir.parent ? *dir.parent : dir;
  uint32_t dir_size = dir.sectors * 2048;
  place([&](uint8_t* p) { return write_record(p, std::string(1, '\0'), dir.lsn, dir_size, 0x8555, 0, 10); },
        record_length(nullptr, 1));
  place([&](uint8_t* p) { return write_record(p, std::string(1, '\1'), parent.lsn, parent.sectors * 2048, 0x8555, 0, 10); },
        record_length(nullptr, 1));
  for (const auto& e : dir.entries) {
    uint32_t lsn = e->lsn, size = e->size;
    if (e->is_loop) {
      lsn = d.root.lsn;
      size = d.root.sectors * 2048;
    } else if (e->is_dir) {
      lsn = e->dir->lsn;
      size = e->dir->sectors * 2048;
    }
    place([&](uint8_t* p) { return write_record(p, e->name, lsn, size, e->attributes, e->file_number, e->sysuse); },
          record_length(e.get(), e->name.size()));
  }
  return out;
}

void build(Disc& d, const std::string& output) {
  if (d.open_rt) fail("'end' missing at the end of the description");
  // Directory sizes first (they do not depend on addresses), then the layout.
  for (Node* n : d.dirs) n->sectors = uint32_t(directory_sectors(d, *n).size());
  uint32_t next = 19;
  for (size_t i = 0; i < d.dirs.size(); ++i) {
    d.dirs[i]->number = int(i + 1);
    d.dirs[i]->lsn = next;
    next += d.dirs[i]->sectors;
  }
  std::vector<Entry*> files;
  for (Node* n : d.dirs)
    for (auto& e : n->entries)
      if (!e->is_dir) files.push_back(e.get());
  for (Entry* e : files) {
    e->lsn = next;
    uint32_t sectors = e->realtime ? uint32_t(e->sectors.size()) : uint32_t((e->bytes.size() + 2047) / 2048);
    e->size = e->realtime ? sectors * 2048 : uint32_t(e->bytes.size());
    next += sectors;
  }

  Image img;
  img.sector(next > 0 ? next - 1 : 0, 0, 0, 0, 0);  // size the image
  for (uint32_t lsn = 0; lsn < 16; ++lsn) img.sector(lsn, 0, 0, 0x08, 0);

  // Path table: name length, extended attribute length, directory sector, parent number, name.
  std::vector<uint8_t> table;
  for (Node* n : d.dirs) {
    std::string name = n->parent ? n->name : std::string(1, '\0');
    size_t at = table.size();
    table.resize(at + 8 + name.size() + (name.size() & 1), 0);
    table[at] = uint8_t(name.size());
    put32(&table[at + 2], n->lsn);
    put16(&table[at + 6], uint32_t(n->parent ? n->parent->number : 1));
    std::memcpy(&table[at + 8], name.data(), name.size());
  }
  if (table.size() > 2048) fail("too many directories for one path-table sector");

  uint8_t* label = img.sector(16, 0, 0, 0x08, 0);
  label[0] = 1;
  std::memcpy(label + 1, d.label.data(), 5);
  label[6] = 1;
  std::memcpy(label + 8, "CD-RTOS", 7);
  std::memcpy(label + 40, "VSK_FIXTURE", 11);
  put32(label + 84, next);
  put16(label + 122, 1);
  put16(label + 126, 1);
  put16(label + 130, 2048);
  put32(label + 136, uint32_t(table.size()));
  put32(label + 148, 18);
  uint8_t* term = img.sector(17, 0, 0, 0x08, 0);
  term[0] = 0xFF;
  std::memcpy(term + 1, "CD-I ", 5);
  term[6] = 1;
  std::memcpy(img.sector(18, 0, 0, 0x89, 0), table.data(), table.size());

  for (Node* n : d.dirs) {
    auto secs = directory_sectors(d, *n);
    for (size_t i = 0; i < secs.size(); ++i) {
      uint8_t sm = i + 1 == secs.size() ? 0x89 : 0x08;
      std::memcpy(img.sector(n->lsn + uint32_t(i), 0, 0, sm, 0), secs[i].data(), 2048);
    }
  }
  for (Entry* e : files) {
    if (e->realtime) {
      for (size_t i = 0; i < e->sectors.size(); ++i) {
        const RtSector& s = e->sectors[i];
        if (s.hole) continue;
        uint8_t* p = img.sector(e->lsn + uint32_t(i), s.file_number, s.channel, s.submode, s.coding);
        size_t len = (s.submode & 0x20) ? 2324 : 2048;
        if (s.has_groups) {
          std::memset(p, 0, len);
          for (uint32_t g = 0; g < kSoundGroups; ++g) {
            std::memcpy(p + g * kGroupBytes, s.params, kGroupParams);
            std::memset(p + g * kGroupBytes + kGroupParams, s.sample, kGroupBytes - kGroupParams);
          }
          continue;
        }
        if (s.given) {
          std::memset(p, 0, len);
          std::memcpy(p, s.given->data(), s.given->size());
          continue;
        }
        const size_t seed = s.has_seed ? s.seed : i;
        for (size_t k = 0; k < len; ++k) p[k] = s.has_fill ? s.fill : uint8_t(seed + k);
        if (!s.has_fill) {
          put16(p, uint32_t(i));
          p[2] = s.channel;
          p[3] = s.submode;
        }
      }
    } else {
      uint32_t sectors = uint32_t((e->bytes.size() + 2047) / 2048);
      for (uint32_t i = 0; i < sectors; ++i) {
        uint8_t sm = i + 1 == sectors ? 0x89 : 0x08;
        uint8_t* p = img.sector(e->lsn + i, e->file_number, 0, sm, 0);
        size_t from = size_t(i) * 2048;
        size_t n = std::min<size_t>(2048, e->bytes.size() - from);
        std::memcpy(p, e->bytes.data() + from, n);
      }
    }
  }
  if (d.truncate_to >= 0 && size_t(d.truncate_to) < img.bytes.size()) img.bytes.resize(size_t(d.truncate_to));

  // Runs of whole zero sectors (gaps) are skipped over, so the file system may keep them as holes.
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  const uint8_t* bytes = img.bytes.data();
  const size_t total = img.bytes.size();
  for (size_t at = 0; at < total;) {
    size_t len = std::min(kRaw, total - at);
    bool zero = std::all_of(bytes + at, bytes + at + len, [](uint8_t b) { return b == 0; });
    if (zero)
      out.seekp(std::streamoff(at + len));
    else
      out.write(reinterpret_cast<const char*>(bytes + at), std::streamsize(len));
    at += len;
  }
  out.close();
  if (!out) fail("cannot write " + output);
  std::error_code ec;
  std::filesystem::resize_file(output, total, ec);  // a hole at the end still counts
  if (ec) fail("cannot size " + output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_disc OUTPUT [MANIFEST | -e DIRECTIVE]...\n");
    return 2;
  }
  Disc d;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-e") {
      if (++i >= argc) fail("-e needs a directive");
      directive(d, argv[i], "-e");
      continue;
    }
    std::ifstream in(arg);
    if (!in) fail("cannot read " + arg);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) directive(d, line, arg + ":" + std::to_string(n));
  }
  build(d, argv[1]);
  return 0;
}
