// entry_check: every translated routine registers exactly the entries its code has.
//
//   entry_check PATH...      (files, or folders searched for *.cpp)
//
// For each ROUTINE(name, start, end) it collects the entries its toolkit forms make: the
// start, every LABEL, the return address of every CALL, CALL_ADDR and CALL_PTR, the address
// after every TRAP0, and the targets that JUMP_INTO and BRANCH_BACK_TO (from any routine)
// name in it. It compares them with the routine's REGISTER_ROUTINE list and reports, naming
// the routine and the address: an entry that is not registered, a registered address with
// no entry, an entry outside the routine's span or odd, an address two routines register,
// a BACK_EDGE or GOTO to no LABEL of the routine, a jump into a block that is no entry of
// its owner, a raw case label, a named C++ label placed before a goto to it (a backward jump
// that skips the back-edge yield), a GOTO to a LABEL placed at or before it in the routine
// (a loop that never yields: loops close with BACK_EDGE), and an address that is not a
// literal. Exit status 1 when anything is reported.
//
// A backward GOTO that closes no loop (every path from its label leaves the routine or goes
// on forward) is let through when its own line says why, after the marker:
//
//   if (d7 >= count) GOTO(0x119D48);  // not a loop: 0x119D48 only goes on forward

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Use {
  std::string form;
  uint32_t address;
  int line;
};

struct Routine {
  std::string name, file;
  int line = 0;
  uint32_t start = 0, end = 0;
  std::set<uint32_t> labels;
  std::vector<Use> entries;    // start, LABEL, CALL returns, TRAP0 continuations
  std::vector<Use> local;      // BACK_EDGE and GOTO targets
  std::vector<std::pair<std::string, Use>> into;  // JUMP_INTO / BRANCH_BACK_TO: owner, target
  bool registered = false;
  std::vector<uint32_t> registration;
  int registration_line = 0;
};

int problems = 0;
void report(const std::string& file, int line, const std::string& text) {
  std::cout << file << ":" << line << ": " << text << "\n";
  ++problems;
}

std::string hex(uint32_t a) {
  char b[16];
  std::snprintf(b, sizeof b, "%06X", a);
  return std::string("0x") + b;
}

// The text with comments and string or character literals blanked out (line breaks kept).
std::string strip(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      while (i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/')) {
        if (out[i] != '\n') out[i] = ' ';
        ++i;
      }
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
      ++i;
    } else if (out[i] == '"' || out[i] == '\'') {
      const char q = out[i++];
      while (i < out.size() && out[i] != q) {
        if (out[i] == '\\') out[i++] = ' ';
        if (i < out.size() && out[i] != '\n') out[i] = ' ';
        ++i;
      }
    }
  }
  return out;
}

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of the macro call whose '(' is at open, split at top-level commas; close
// receives the index of the matching ')'.
std::vector<std::string> arguments(const std::string& t, size_t open, size_t& close) {
  std::vector<std::string> args;
  std::string cur;
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ > 0) cur += c;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        args.push_back(cur);
        close = i;
        return args;
      }
      cur += c;
    } else if (c == ',' && depth == 1) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  close = t.size();
  return args;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool literal(const std::string& s, uint32_t& out) {
  const std::string v = trim(s);
  if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return false;
  char* end = nullptr;
  out = uint32_t(std::strtoul(v.c_str(), &end, 0));
  return *end == 0 || (std::tolower(*end) == 'u' && end[1] == 0);
}

int line_of(const std::string& t, size_t pos) { return 1 + int(std::count(t.begin(), t.begin() + long(pos), '\n')); }

// Occurrences of macro `name(` as a whole word.
std::vector<size_t> find_calls(const std::string& t, const std::string& name, size_t from, size_t to) {
  std::vector<size_t> at;
  for (size_t p = t.find(name, from); p != std::string::npos && p < to; p = t.find(name, p + 1)) {
    if (p > 0 && ident_char(t[p - 1])) continue;
    size_t q = p + name.size();
    while (q < t.size() && (t[q] == ' ' || t[q] == '\t')) ++q;
    if (q < t.size() && t[q] == '(') at.push_back(p);
  }
  return at;
}

// Whether line (1-based) of the unstripped text carries the exemption marker with a reason.
bool exempt(const std::string& raw, int line) {
  size_t at = 0;
  for (int i = 1; i < line && at != std::string::npos; ++i) at = raw.find('\n', at) + 1;
  if (at == std::string::npos || (at == 0 && line > 1)) return false;
  const std::string text = raw.substr(at, raw.find('\n', at) - at);
  static const std::string marker = "// not a loop:";
  const size_t m = text.find(marker);
  return m != std::string::npos && !trim(text.substr(m + marker.size())).empty();
}

std::vector<Routine> routines;

void scan(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string raw = ss.str();
  const std::string t = strip(raw);

  // Registrations in this file.
  std::map<std::string, Routine*> by_name;
  std::vector<Routine> found;
  for (size_t p : find_calls(t, "ROUTINE", 0, t.size())) {
    size_t open = t.find('(', p), close = 0;
    auto args = arguments(t, open, close);
    Routine r;
    r.file = path;
    r.line = line_of(t, p);
    if (args.size() != 3 || !literal(args[1], r.start) || !literal(args[2], r.end)) {
      report(path, r.line, "ROUTINE needs a name and a literal start and end");
      continue;
    }
    r.name = trim(args[0]);
    // The body: from the first '{' after the declaration to its matching '}'.
    size_t body = t.find('{', close), depth = 0, stop = t.size();
    for (size_t i = body; i < t.size(); ++i) {
      if (t[i] == '{') ++depth;
      else if (t[i] == '}' && --depth == 0) {
        stop = i;
        break;
      }
    }
    r.entries.push_back({"start", r.start, r.line});
    auto each = [&](const char* form, auto&& fn) {
      for (size_t q : find_calls(t, form, body, stop)) {
        size_t o = t.find('(', q), c = 0;
        auto a = arguments(t, o, c);
        fn(a, line_of(t, q));
      }
    };
    auto address = [&](const std::string& form, const std::string& arg, int line, uint32_t& out) {
      if (literal(arg, out)) return true;
      report(path, line, "routine " + r.name + ": " + form + " address '" + trim(arg) + "' is not a literal");
      return false;
    };
    each("LABEL", [&](const std::vector<std::string>& a, int line) {
      uint32_t v;
      if (a.size() == 1 && address("LABEL", a[0], line, v)) {
        r.labels.insert(v);
        r.entries.push_back({"LABEL", v, line});
      }
    });
    for (const char* form : {"CALL", "CALL_ADDR", "CALL_PTR", "TRAP0"})
      each(form, [&](const std::vector<std::string>& a, int line) {
        uint32_t v;
        if (a.size() >= 2 && address(form, a.back(), line, v)) r.entries.push_back({form, v, line});
      });
    for (const char* form : {"BACK_EDGE", "GOTO"})
      each(form, [&](const std::vector<std::string>& a, int line) {
        uint32_t v;
        if (a.size() == 1 && address(form, a[0], line, v)) r.local.push_back({form, v, line});
      });
    // A GOTO back to a label closes a loop without the yield, unless its line says it is none.
    std::map<uint32_t, int> label_line;
    for (const Use& u : r.entries)
      if (u.form == "LABEL") label_line.emplace(u.address, u.line);
    for (const Use& u : r.local) {
      if (u.form != "GOTO") continue;
      auto it = label_line.find(u.address);
      const bool back = u.address == r.start || (it != label_line.end() && it->second <= u.line);
      if (!back || exempt(raw, u.line)) continue;
      report(path, u.line, "routine " + r.name + ": GOTO " + hex(u.address) + " jumps back to its LABEL at line " +
                               std::to_string(it != label_line.end() ? it->second : r.line) +
                               " without the back-edge yield; a loop closes with BACK_EDGE");
    }
    for (const char* form : {"JUMP_INTO", "BRANCH_BACK_TO"})
      each(form, [&](const std::vector<std::string>& a, int line) {
        uint32_t v;
        if (a.size() == 2 && address(form, a[1], line, v)) r.into.push_back({trim(a[0]), {form, v, line}});
        else if (a.size() != 2) report(path, line, "routine " + r.name + ": " + form + " takes the owner and the address");
      });
    // Raw case labels bypass the forms.
    for (size_t q = t.find("case", body); q != std::string::npos && q < stop; q = t.find("case", q + 1)) {
      if ((q > 0 && ident_char(t[q - 1])) || ident_char(t[q + 4])) continue;
      size_t v = q + 4;
      while (v < stop && t[v] == ' ') ++v;
      if (t.compare(v, 2, "0x") == 0) report(path, line_of(t, q), "routine " + r.name + ": a raw case label");
    }
    // Named labels are for forward branches only: a goto back to one would loop without the
    // yield that BACK_EDGE makes.
    std::map<std::string, size_t> named;
    for (size_t q = body; q < stop; q = t.find('\n', q) + 1) {
      size_t i = q;
      while (i < stop && (t[i] == ' ' || t[i] == '\t')) ++i;
      size_t e = i;
      while (e < stop && ident_char(t[e])) ++e;
      const std::string name = t.substr(i, e - i);
      size_t c = e;
      while (c < stop && (t[c] == ' ' || t[c] == '\t')) ++c;
      if (e > i && !std::isdigit(static_cast<unsigned char>(t[i])) && c + 1 < stop && t[c] == ':' && t[c + 1] != ':' &&
          name != "default" && name != "public" && name != "private" && name != "protected")
        named.emplace(name, i);
      if (t.find('\n', q) == std::string::npos) break;
    }
    for (size_t q = t.find("goto", body); q != std::string::npos && q < stop; q = t.find("goto", q + 1)) {
      if ((q > 0 && ident_char(t[q - 1])) || ident_char(t[q + 4])) continue;
      size_t i = q + 4;
      while (i < stop && (t[i] == ' ' || t[i] == '\t')) ++i;
      size_t e = i;
      while (e < stop && ident_char(t[e])) ++e;
      auto it = named.find(t.substr(i, e - i));
      if (it != named.end() && it->second < q)
        report(path, line_of(t, q), "routine " + r.name + ": goto " + it->first + " jumps back to its label at line " +
                                        std::to_string(line_of(t, it->second)) + "; named labels are for forward branches");
    }
    found.push_back(r);
  }
  for (size_t p : find_calls(t, "REGISTER_ROUTINE", 0, t.size())) {
    size_t open = t.find('(', p), close = 0;
    auto args = arguments(t, open, close);
    const int line = line_of(t, p);
    if (args.empty()) continue;
    const std::string name = trim(args[0]);
    auto it = std::find_if(found.begin(), found.end(), [&](const Routine& r) { return r.name == name; });
    if (it == found.end()) {
      report(path, line, "REGISTER_ROUTINE(" + name + ") with no ROUTINE in this file");
      continue;
    }
    it->registered = true;
    it->registration_line = line;
    for (size_t i = 1; i < args.size(); ++i) {
      uint32_t v;
      if (literal(args[i], v)) it->registration.push_back(v);
      else report(path, line, "routine " + name + ": registered address '" + trim(args[i]) + "' is not a literal");
    }
  }
  for (auto& r : found) routines.push_back(std::move(r));
}

void check() {
  std::map<std::string, Routine*> by_name;
  for (Routine& r : routines) {
    if (!by_name.emplace(r.name, &r).second)
      report(r.file, r.line, "routine " + r.name + " is defined twice");
  }
  // Targets that other routines jump to belong to their owners' entries.
  std::map<Routine*, std::vector<Use>> wanted;
  for (Routine& r : routines)
    for (auto& [owner, use] : r.into) {
      auto it = by_name.find(owner);
      if (it == by_name.end()) {
        report(r.file, use.line, "routine " + r.name + ": " + use.form + " into unknown routine " + owner);
        continue;
      }
      const auto& e = it->second->entries;
      if (std::none_of(e.begin(), e.end(), [&](const Use& u) { return u.address == use.address; }))
        report(r.file, use.line,
               "routine " + r.name + ": " + use.form + " to " + hex(use.address) + ", which is no entry of " + owner);
      wanted[it->second].push_back(use);
    }
  std::map<uint32_t, const Routine*> owner_of;
  for (Routine& r : routines) {
    if (!r.registered) {
      report(r.file, r.line, "routine " + r.name + " has no REGISTER_ROUTINE");
      continue;
    }
    std::set<uint32_t> code;
    for (const Use& u : r.entries) {
      code.insert(u.address);
      if (u.address < r.start || u.address >= r.end || (u.address & 1))
        report(r.file, u.line, "routine " + r.name + ": " + u.form + " entry " + hex(u.address) + " lies outside its span or is odd");
    }
    for (const Use& u : r.local)
      if (!r.labels.count(u.address) && u.address != r.start)
        report(r.file, u.line, "routine " + r.name + ": " + u.form + " to " + hex(u.address) + ", which is no LABEL of it");
    std::set<uint32_t> reg(r.registration.begin(), r.registration.end());
    reg.insert(r.start);
    for (const Use& u : r.entries)
      if (!reg.count(u.address))
        report(r.file, u.line, "routine " + r.name + ": entry " + hex(u.address) + " (" + u.form + ") is not registered");
    for (uint32_t a : r.registration)
      if (!code.count(a))
        report(r.file, r.registration_line, "routine " + r.name + ": registered address " + hex(a) + " has no entry");
    for (uint32_t a : reg) {
      auto [it, fresh] = owner_of.emplace(a, &r);
      if (!fresh) report(r.file, r.registration_line, "routine " + r.name + ": address " + hex(a) + " is registered by " + it->second->name + " too");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: entry_check PATH...\n";
    return 2;
  }
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path p = argv[i];
    if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file() && e.path().extension() == ".cpp") files.push_back(e.path().string());
    } else if (fs::is_regular_file(p)) {
      files.push_back(p.string());
    } else {
      std::cerr << "entry_check: no such file or folder: " << p.string() << "\n";
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) scan(f);
  check();
  if (problems) {
    std::cout << problems << " problem(s) in " << routines.size() << " routines\n";
    return 1;
  }
  std::cout << "entries of " << routines.size() << " routines agree with their registrations\n";
  return 0;
}
