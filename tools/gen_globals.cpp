// gen_globals: turns a globals table into the header of views the routines use.
//
//   gen_globals TABLE HEADER [--base 5|6]
//
// The table has one global per line:  offset  type  count  name  [aliases...]  [# note]
//   offset   signed decimal offset from the base register (-8784 is A5-8784)
//   type     B W L (unsigned byte, word, long), sB sW sL (signed), R<n> (records of n bytes),
//            bytes (a block of bytes: strings, streams, tables), area (a block of bytes that
//            other rows may lie inside, such as a block saved as a whole)
//   count    elements, records or bytes; ".." runs to the next row's offset
//   aliases  other spellings of the same global, kept as a comment
// A row that cannot be read, two rows that overlap (other than rows lying wholly inside an
// area), and a name used twice stop the tool with a message naming the row; the header is
// then not written.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
  int line = 0;
  std::string text;
  long offset = 0;
  std::string type;
  int width = 0;         // 1, 2, 4; record size for R<n>; 1 for byte blocks
  bool is_signed = false;
  bool records = false;  // R<n>
  bool block = false;    // bytes or area
  bool encloses = false; // area
  long count = 0;        // -1 until a ".." is resolved
  std::string name;
  std::vector<std::string> aliases;
  long size() const { return long(width) * count; }
};

[[noreturn]] void fail(const std::string& table, const Row& row, const std::string& why) {
  std::cerr << table << ":" << row.line << ": " << why << " in row '" << row.text << "'\n";
  std::exit(1);
}

bool is_name(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool parse_long(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return *end == 0;
}

bool parse_type(Row& r) {
  const std::string& t = r.type;
  if (t == "bytes" || t == "area") {
    r.width = 1;
    r.block = true;
    r.encloses = t == "area";
    return true;
  }
  if (t.size() > 1 && t[0] == 'R') {
    long n = 0;
    if (!parse_long(t.substr(1), n) || n <= 0) return false;
    r.width = int(n);
    r.records = true;
    return true;
  }
  std::string w = t;
  if (!w.empty() && w[0] == 's') {
    r.is_signed = true;
    w = w.substr(1);
  }
  if (w == "B") r.width = 1;
  else if (w == "W") r.width = 2;
  else if (w == "L") r.width = 4;
  else return false;
  return true;
}

std::string view_of(const Row& r, int base) {
  const std::string b = base == 5 ? "kGameBase" : "kIntroBase";
  const std::string s = r.is_signed ? "true" : "false";
  if (r.block) return "GlobalArea<" + b + ">";
  if (r.records) return "GlobalRecords<" + std::to_string(r.width) + ", " + std::to_string(r.count) + ", " + b + ">";
  if (r.count == 1) return "GlobalView<" + std::to_string(r.width) + ", " + s + ", " + b + ">";
  return "GlobalArray<" + std::to_string(r.width) + ", " + std::to_string(r.count) + ", " + s + ", " + b + ">";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--base")) {
    std::cerr << "usage: gen_globals TABLE HEADER [--base 5|6]\n";
    return 2;
  }
  const std::string table = argv[1], header = argv[2];
  const int base = argc == 5 ? std::atoi(argv[4]) : 5;
  if (base != 5 && base != 6) {
    std::cerr << "gen_globals: the base register is A5 or A6\n";
    return 2;
  }
  std::ifstream in(table);
  if (!in) {
    std::cerr << "gen_globals: cannot read " << table << "\n";
    return 1;
  }

  std::vector<Row> rows;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    Row r;
    r.line = n;
    r.text = line;
    if (w.size() < 4) fail(table, r, "too few columns (offset, type, count, name)");
    if (!parse_long(w[0], r.offset)) fail(table, r, "unreadable offset '" + w[0] + "'");
    r.type = w[1];
    if (!parse_type(r)) fail(table, r, "unreadable type '" + w[1] + "'");
    if (w[2] == "..") r.count = -1;
    else if (!parse_long(w[2], r.count) || r.count <= 0) fail(table, r, "unreadable count '" + w[2] + "'");
    r.name = w[3];
    if (!is_name(r.name)) fail(table, r, "unreadable name '" + w[3] + "'");
    for (size_t i = 4; i < w.size(); ++i) {
      if (w[i] == "-") continue;
      if (!is_name(w[i])) fail(table, r, "unreadable alias '" + w[i] + "'");
      r.aliases.push_back(w[i]);
    }
    rows.push_back(r);
  }

  // Names: every canonical name and alias once.
  std::map<std::string, const Row*> names;
  for (const Row& r : rows) {
    if (!names.emplace(r.name, &r).second)
      fail(table, r, "name '" + r.name + "' used twice (first at line " + std::to_string(names[r.name]->line) + ")");
  }
  for (const Row& r : rows)
    for (const std::string& a : r.aliases) {
      auto it = names.find(a);
      if (it != names.end() && it->second != &r)
        fail(table, r, "alias '" + a + "' is also the name at line " + std::to_string(it->second->line));
    }

  // Address order, then ".." counts, then overlaps.
  std::vector<Row*> order;
  for (Row& r : rows) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const Row* a, const Row* b) { return a->offset < b->offset; });
  for (size_t i = 0; i < order.size(); ++i) {
    Row& r = *order[i];
    if (r.count != -1) continue;
    if (i + 1 == order.size()) fail(table, r, "'..' on the last row");
    const long span = order[i + 1]->offset - r.offset;
    if (span <= 0 || span % r.width) fail(table, r, "'..' does not reach the next row in whole elements");
    r.count = span / r.width;
  }
  const Row* area = nullptr;  // the innermost enclosing area still open
  const Row* last = nullptr;  // the last plain row outside or inside it
  for (const Row* r : order) {
    if (area && r->offset >= area->offset + area->size()) area = nullptr;
    if (last && r->offset < last->offset + last->size() && last != area)
      fail(table, *r, "overlaps the row at line " + std::to_string(last->line) + " ('" + last->name + "')");
    if (area && r->offset + r->size() > area->offset + area->size())
      fail(table, *r, "runs past the end of the area at line " + std::to_string(area->line) + " ('" + area->name + "')");
    if (r->encloses) {
      if (area) fail(table, *r, "an area inside the area at line " + std::to_string(area->line));
      area = r;
    }
    last = r;
  }

  std::ostringstream out;
  out << "// Generated by tools/gen_globals from " << table.substr(table.find_last_of('/') + 1)
      << ": do not edit; change the table.\n#pragma once\n#include \"game/common/views.h\"\n\n";
  for (const Row* r : order) {
    out << "inline constexpr " << view_of(*r, base) << " " << r->name << "{" << r->offset;
    if (r->block) out << ", " << r->size();
    out << "};";
    if (!r->aliases.empty()) {
      out << "  // also:";
      for (const auto& a : r->aliases) out << " " << a;
    }
    out << "\n";
  }
  const std::string list = base == 5 ? "kGameGlobalTable" : "kIntroGlobalTable";
  out << "\n// Every global by name, in address order.\ninline constexpr GlobalInfo " << list << "[] = {\n";
  for (const Row* r : order) out << "    {\"" << r->name << "\", " << r->offset << ", " << r->size() << "},\n";
  out << "};\n";

  // Written only when it changes, so that an unchanged table rebuilds nothing.
  std::ifstream old(header);
  std::stringstream before;
  before << old.rdbuf();
  if (old && before.str() == out.str()) return 0;
  old.close();
  std::ofstream file(header);
  file << out.str();
  if (!file) {
    std::cerr << "gen_globals: cannot write " << header << "\n";
    return 1;
  }
  return 0;
}
