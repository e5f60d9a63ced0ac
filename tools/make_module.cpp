// make_module: wraps a flat 68000 code body in an OS-9 program module.
//
//   make_module [options] BODY.bin OUTPUT
//     --name NAME       module name (required)
//     --type N          module type (default 1, program)
//     --lang N          language (default 1, 68000 object code)
//     --attr N          attributes (default 0x80, re-entrant)
//     --rev N           attribute revision (default 1)
//     --edition N       edition (default 1)
//     --access N        access permissions (default 0x0555)
//     --mem N           data area size (default 0)
//     --stack N         stack size (default 1024)
//     --exec N          execution offset from the module start (default 0x50, the body's start)
//     --idata FILE      the initialised data: FILE's bytes, copied to the data area's start
//     --data-refs FILE  longs of the initialised data that hold data-area offsets (FILE: their
//                       offsets, 32-bit big-endian each): the loader adds the data area's address
//
// The body is placed at offset 0x50, right after the header, so it should be linked at 0x50
// (ld -Ttext=0x50) for its label values to be module offsets. The initialised-data block
// (empty unless --idata) and the relocation lists follow the body, then the name, then the 24-bit CRC. The header parity word makes the XOR of the first 24 header words
// 0xFFFF; the CRC (polynomial 0x800063, start 0xFFFFFF, stored complemented) makes the CRC
// over the whole module 0x800FE3.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 0x50;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_module: %s\n", what.c_str());
  std::exit(1);
}

uint32_t number(const char* text) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (!*text || *end) fail(std::string("bad number '") + text + "'");
  return uint32_t(v);
}

void put32(std::vector<uint8_t>& m, size_t at, uint32_t v) {
  m[at] = uint8_t(v >> 24); m[at + 1] = uint8_t(v >> 16); m[at + 2] = uint8_t(v >> 8); m[at + 3] = uint8_t(v);
}
void put16(std::vector<uint8_t>& m, size_t at, uint32_t v) { m[at] = uint8_t(v >> 8); m[at + 1] = uint8_t(v); }

uint32_t crc24(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFF) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint32_t(p[i]) << 16;
    for (int b = 0; b < 8; ++b) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1800063;
    }
  }
  return crc & 0xFFFFFF;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  uint32_t type = 1, lang = 1, attr = 0x80, rev = 1, edition = 1, access = 0x0555, mem = 0, stack = 1024,
           exec = kHeaderSize;
  std::vector<const char*> files;
  std::vector<uint8_t> idata, refs;
  auto read_file = [](const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) fail(std::string("cannot read ") + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (++i >= argc) fail(a + " needs a value");
      return argv[i];
    };
    if (a == "--name") name = value();
    else if (a == "--type") type = number(value());
    else if (a == "--lang") lang = number(value());
    else if (a == "--attr") attr = number(value());
    else if (a == "--rev") rev = number(value());
    else if (a == "--edition") edition = number(value());
    else if (a == "--access") access = number(value());
    else if (a == "--mem") mem = number(value());
    else if (a == "--stack") stack = number(value());
    else if (a == "--exec") exec = number(value());
    else if (a == "--idata") idata = read_file(value());
    else if (a == "--data-refs") refs = read_file(value());
    else if (a.size() > 1 && a[0] == '-') fail("unknown option " + a);
    else files.push_back(argv[i]);
  }
  if (files.size() != 2 || name.empty()) {
    std::fprintf(stderr, "usage: make_module --name NAME [options] BODY.bin OUTPUT\n");
    return 2;
  }
  std::vector<uint8_t> body = read_file(files[0]);
  if (refs.size() % 4) fail("the data references are not whole longs");
  if (idata.size() > mem) fail("the initialised data is larger than the data area");

  std::vector<uint8_t> m(kHeaderSize, 0);
  m.insert(m.end(), body.begin(), body.end());
  if (m.size() & 1) m.push_back(0);
  // The initialised-data block (destination 0), then the relocation lists: none against the
  // module, then the data references grouped by their offset's high word. Empty tables are
  // still written, so that the loader finds tables of its own rather than reading the header.
  size_t init_at = m.size();
  m.resize(init_at + 8 + idata.size(), 0);
  put32(m, init_at + 4, uint32_t(idata.size()));
  std::copy(idata.begin(), idata.end(), m.begin() + long(init_at + 8));
  if (m.size() & 1) m.push_back(0);
  const size_t reloc_at = m.size();
  m.insert(m.end(), 4, 0);
  std::vector<uint32_t> offsets;
  for (size_t k = 0; k < refs.size(); k += 4)
    offsets.push_back(uint32_t(refs[k]) << 24 | uint32_t(refs[k + 1]) << 16 | uint32_t(refs[k + 2]) << 8 | refs[k + 3]);
  std::sort(offsets.begin(), offsets.end());
  for (size_t k = 0; k < offsets.size();) {
    const uint32_t high = offsets[k] >> 16;
    if (high > 0xFF || offsets[k] % 2 || offsets[k] + 4 > idata.size()) fail("a data reference lies outside the data");
    size_t n = 0;
    while (k + n < offsets.size() && offsets[k + n] >> 16 == high && n < 0xFFFF) ++n;
    const size_t at = m.size();
    m.resize(at + 4 + 2 * n, 0);
    put16(m, at, high);
    put16(m, at + 2, uint32_t(n));
    for (size_t i = 0; i < n; ++i) put16(m, at + 4 + 2 * i, offsets[k + i] & 0xFFFF);
    k += n;
  }
  m.insert(m.end(), 4, 0);
  size_t name_at = m.size();
  m.insert(m.end(), name.begin(), name.end());
  m.push_back(0);
  if ((m.size() + 3) & 1) m.push_back(0);  // an even module size
  size_t size = m.size() + 3;
  if (exec >= size) fail("execution offset lies outside the module");

  put16(m, 0x00, 0x4AFC);
  put16(m, 0x02, 1);  // system revision
  put32(m, 0x04, uint32_t(size));
  put32(m, 0x08, 0);  // owner
  put32(m, 0x0C, uint32_t(name_at));
  put16(m, 0x10, access);
  m[0x12] = uint8_t(type);
  m[0x13] = uint8_t(lang);
  m[0x14] = uint8_t(attr);
  m[0x15] = uint8_t(rev);
  put16(m, 0x16, edition);
  uint16_t parity = 0;
  for (size_t at = 0; at < 0x2E; at += 2) parity ^= uint16_t(m[at] << 8 | m[at + 1]);
  put16(m, 0x2E, uint16_t(~parity));
  put32(m, 0x30, exec);
  put32(m, 0x34, 0);  // no trap handler
  put32(m, 0x38, mem);
  put32(m, 0x3C, stack);
  put32(m, 0x40, uint32_t(init_at));
  put32(m, 0x44, uint32_t(reloc_at));

  uint32_t crc = crc24(m.data(), m.size()) ^ 0xFFFFFF;
  m.push_back(uint8_t(crc >> 16));
  m.push_back(uint8_t(crc >> 8));
  m.push_back(uint8_t(crc));
  if (crc24(m.data(), m.size()) != 0x800FE3) fail("CRC check failed");

  std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(m.data()), std::streamsize(m.size()));
  if (!out) fail(std::string("cannot write ") + files[1]);
  return 0;
}
