// Runs the single-instruction 68000 vector files through the interpreter and compares the
// registers, flags, PC and memory each case leaves. Usage: m68k_vectors [folder]; without a
// folder, the subset the build unpacked.
// Prints one line per instruction family, then "N passed, N failed, N skipped"; exits 1 on
// any failure.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/cpu_state.h"
#include "runtime/core/interp.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

namespace {

struct Regs {
  uint32_t d[8], a[7], usp, ssp, sr, pc;
};

struct Case {
  std::string name;
  Regs in{}, out{};
  std::vector<std::pair<uint32_t, uint8_t>> mem_in, mem_out;
};

bool parse_regs(const std::string& line, Regs& r) {
  std::istringstream s(line.substr(2));
  uint32_t v[19];
  for (uint32_t& x : v)
    if (!(s >> std::hex >> x)) return false;
  std::copy(v, v + 8, r.d);
  std::copy(v + 8, v + 15, r.a);
  r.usp = v[15];
  r.ssp = v[16];
  r.sr = v[17];
  r.pc = v[18];
  return true;
}

void parse_mem(const std::string& line, std::vector<std::pair<uint32_t, uint8_t>>& out) {
  std::istringstream s(line.substr(1));
  uint32_t a, b;
  while (s >> std::hex >> a >> b) out.push_back({a & kAddressMask, uint8_t(b)});
}

std::vector<Case> read_cases(const std::string& path) {
  std::vector<Case> cases;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    switch (line[0]) {
      case 'T': cases.push_back({}); cases.back().name = line.substr(2); break;
      case 'I': if (!cases.empty()) parse_regs(line, cases.back().in); break;
      case 'F': if (!cases.empty()) parse_regs(line, cases.back().out); break;
      case 'M': if (!cases.empty()) parse_mem(line, cases.back().mem_in); break;
      case 'N': if (!cases.empty()) parse_mem(line, cases.back().mem_out); break;
      default: break;
    }
  }
  return cases;
}

// ---- skip rules: each one place, each counted --------------------------------------------

// The real CPU took an exception (address error, privilege violation, TRAP, CHK, division by
// zero, illegal opcode): the final PC is the prefetch after a vector read from the table.
bool real_result_is_exception(const Case& c) {
  std::map<uint32_t, uint8_t> low;
  for (auto [a, b] : c.mem_in)
    if (a < 0x400) low[a] = b;
  for (uint32_t v = 0; v < 0x400; v += 4) {
    if (!low.count(v) || !low.count(v + 1) || !low.count(v + 2) || !low.count(v + 3)) continue;
    const uint32_t target = uint32_t(low[v]) << 24 | low[v + 1] << 16 | low[v + 2] << 8 | low[v + 3];
    if (((c.out.pc - 4) & kAddressMask) == (target & kAddressMask)) return true;
  }
  return false;
}

// The supervisor bit changed: A7 switches stacks, which this system does not model.
bool real_result_changes_s_bit(const Case& c) { return ((c.in.sr ^ c.out.sr) & 0x2000) != 0; }

// Flags the interpreter defines differently from the real chip, by family: CHK leaves every
// flag alone here (the chip leaves N, Z, V, C in undocumented states), the BCD operations
// clear V (undocumented on the chip).
uint32_t flags_defined_differently(const std::string& family) {
  if (family == "CHK") return 0x0F;
  if (family == "ABCD" || family == "SBCD" || family == "NBCD") return 0x02;
  return 0;
}

// ABCD and SBCD of bytes with a digit above 9: the chip's result is undocumented; ours follows
// the decimal adjustment steps of this system's BCD routines.
bool bcd_digits_invalid(const Case& c, const std::string& family, uint32_t opcode) {
  if (family != "ABCD" && family != "SBCD") return false;
  const uint32_t ry = opcode & 7, rx = (opcode >> 9) & 7;
  uint32_t src, dst;
  if (opcode & 8) {
    auto a_in = [&](uint32_t r) { return r == 7 ? ((c.in.sr & 0x2000) ? c.in.ssp : c.in.usp) : c.in.a[r]; };
    auto byte_at = [&](uint32_t a) -> uint32_t {
      for (auto [m, b] : c.mem_in)
        if (m == (a & kAddressMask)) return b;
      return 0;
    };
    const uint32_t sa = a_in(ry) - (ry == 7 ? 2 : 1);
    const uint32_t da = (rx == ry ? sa : a_in(rx)) - (rx == 7 ? 2 : 1);
    src = byte_at(sa);
    dst = byte_at(da);
  } else {
    src = c.in.d[ry] & 0xFF;
    dst = c.in.d[rx] & 0xFF;
  }
  auto bad = [](uint32_t v) { return (v & 0x0F) > 9 || (v >> 4) > 9; };
  return bad(src) || bad(dst);
}

// ---- running one case ----------------------------------------------------------------------

void load(const Case& c) {
  for (int i = 0; i < 8; ++i) cpu.d[i] = c.in.d[i];
  for (int i = 0; i < 7; ++i) cpu.a[i] = c.in.a[i];
  cpu.a[7] = (c.in.sr & 0x2000) ? c.in.ssp : c.in.usp;
  set_sr_word(c.in.sr);
  for (auto [a, b] : c.mem_in) write8(a, b);
  interp_pc = c.in.pc - 4;
  interp_leave = 0;
  interp_branch = 0;
  timebase.deadline = kNoTime;
}

void clear(const Case& c) {
  for (auto [a, b] : c.mem_in) write8(a, 0);
  for (auto [a, b] : c.mem_out) write8(a, 0);
}

// The differences between the machine and the case's final state; sr_diff gets the SR bits.
std::string compare(const Case& c, uint32_t& sr_diff) {
  std::ostringstream o;
  o << std::hex;
  for (int i = 0; i < 8; ++i)
    if (cpu.d[i] != c.out.d[i]) o << " d" << i << "=" << cpu.d[i] << " want " << c.out.d[i];
  for (int i = 0; i < 7; ++i)
    if (cpu.a[i] != c.out.a[i]) o << " a" << i << "=" << cpu.a[i] << " want " << c.out.a[i];
  const uint32_t a7 = (c.out.sr & 0x2000) ? c.out.ssp : c.out.usp;
  if (cpu.a[7] != a7) o << " a7=" << cpu.a[7] << " want " << a7;
  if (((interp_pc ^ (c.out.pc - 4)) & kAddressMask) != 0) o << " pc=" << interp_pc << " want " << c.out.pc - 4;
  for (auto [a, b] : c.mem_out)
    if (read8(a) != b) o << " [" << a << "]=" << read8(a) << " want " << uint32_t(b);
  sr_diff = (sr_word() ^ c.out.sr) & 0xA71F;
  return o.str();
}

struct Tally {
  int passed = 0, failed = 0;
  std::map<std::string, int> skipped;
  int skipped_total() const {
    int n = 0;
    for (auto& [k, v] : skipped) n += v;
    return n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : std::string(VSK_BINARY_DIR) + "/m68k-vectors";
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") files.push_back(n);
    }
    closedir(dir);
  }
  if (files.empty()) {
    std::fprintf(stderr, "m68k_vectors: no vector files in %s\n", folder.c_str());
    return 2;
  }
  std::sort(files.begin(), files.end());
  if (!memory_alloc()) {
    std::fprintf(stderr, "m68k_vectors: no memory\n");
    return 2;
  }
  run_options.interpreter_only = true;  // never leave for translated code or native calls
  run_options.headless = true;
  trap0_handler = [](uint32_t, uint32_t pc) { return pc; };  // no system calls here

  Tally all;
  for (const std::string& file : files) {
    const std::string family = file.substr(0, file.size() - 4);
    const std::string mnemonic = family.substr(0, family.find('.'));
    Tally t;
    int shown = 0;
    for (const Case& c : read_cases(folder + "/" + file)) {
      const uint32_t opcode = uint32_t(std::strtoul(c.name.substr(c.name.rfind(' ') + 1).c_str(), nullptr, 16));
      if (real_result_is_exception(c)) { ++t.skipped["exception"]; continue; }
      if (real_result_changes_s_bit(c)) { ++t.skipped["S-bit change"]; continue; }
      if (!interp_opcode_supported(opcode)) { ++t.skipped["unsupported opcode (fatal report)"]; continue; }
      load(c);
      interp_step();
      uint32_t sr_diff = 0;
      const std::string diff = compare(c, sr_diff);
      clear(c);
      if (diff.empty() && sr_diff == 0) { ++t.passed; continue; }
      if (diff.empty() && (sr_diff & ~flags_defined_differently(mnemonic)) == 0) {
        ++t.skipped["flags defined differently"];
        continue;
      }
      if (bcd_digits_invalid(c, family, opcode)) {
        ++t.skipped["BCD digits above 9"];
        continue;
      }
      ++t.failed;
      if (shown++ < 3)
        std::printf("  FAIL %s:%s%s\n", c.name.c_str(), diff.c_str(),
                    sr_diff ? (" sr=" + std::to_string(sr_word()) + " want " + std::to_string(c.out.sr & 0xA71F)).c_str() : "");
    }
    std::printf("%-14s %4d passed, %4d failed, %4d skipped", family.c_str(), t.passed, t.failed, t.skipped_total());
    for (auto& [rule, n] : t.skipped) std::printf(" [%s: %d]", rule.c_str(), n);
    std::printf("\n");
    all.passed += t.passed;
    all.failed += t.failed;
    for (auto& [rule, n] : t.skipped) all.skipped[rule] += n;
  }
  for (auto& [rule, n] : all.skipped) std::printf("skipped by rule '%s': %d\n", rule.c_str(), n);
  std::printf("%d passed, %d failed, %d skipped\n", all.passed, all.failed, all.skipped_total());
  return all.failed ? 1 : 0;
}
