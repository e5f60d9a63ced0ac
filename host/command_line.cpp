#include "host/command_line.h"

#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/display_settings.h"
#include "host/host_input.h"
#include "host/message_text.h"
#include "host/platform.h"
#include "host/wav_dump.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {
bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

// Values, options and script entries are shown at most this long: a message box must stay
// readable.
constexpr size_t kShownValue = 80;

// Every option, with what it takes after it (null: nothing), as a refusal lists them.
struct Option {
  const char* name;
  const char* value;
};
constexpr Option kOptions[] = {
    {"--headless", nullptr},  {"--no-update", nullptr}, {"--trace", nullptr},      {"--trace3", nullptr},
    {"--dump", "N"},          {"--frames", "N"},        {"--aspect", "N"},         {"--filter", "N"},
    {"--size", "WxH"},        {"--fullscreen", nullptr}, {"--windowed", nullptr},  {"--gdi", nullptr},
    {"--interp", nullptr},    {"--no-runahead", nullptr}, {"--runahead", nullptr}, {"--fuzz", "N"},
    {"--wav", "FILE"},        {"--script", "TEXT"},
};

const Option* option_named(const std::string& arg) {
  for (const Option& o : kOptions)
    if (arg == o.name) return &o;
  return nullptr;
}

// The options that a single dash and at least two letters may stand for: the one of that name,
// else every one whose name they begin ("-fram", "-headl"). None for any other argument.
std::vector<const char*> meant_options(const std::string& text) {
  if (text.size() < 3 || text[0] != '-' || text[1] == '-') return {};
  const std::string name = "-" + text;
  if (const Option* o = option_named(name)) return {o->name};
  std::vector<const char*> meant;
  for (const Option& o : kOptions)
    if (std::strncmp(o.name, name.c_str(), name.size()) == 0) meant.push_back(o.name);
  return meant;
}

// An argument that reads as an option and is none: a typo must not pass for an image name, and
// play on with the options it meant left out. A single dash before an option's name, or before
// the start of one, is taken as that option mistyped; any other argument that begins with one
// ("-", "-x") is still an image.
std::string unknown_option(const char* arg) {
  const std::string text(arg);
  std::string hint;
  if (text.compare(0, 2, "--") == 0) {
    if (option_named(text)) return "";
    hint = "; the options are";
    for (const Option& o : kOptions) {
      hint += std::string(&o == kOptions ? " " : ", ") + o.name;
      if (o.value) hint += std::string(" ") + o.value;
    }
  } else if (const std::vector<const char*> meant = meant_options(text); !meant.empty()) {
    hint = " (did you mean ";
    for (size_t i = 0; i < meant.size(); ++i)
      hint += std::string(i == 0 ? "" : i + 1 == meant.size() ? " or " : ", ") + "'" + meant[i] + "'";
    hint += "?)";
  } else {
    return "";
  }
  return "unknown option '" + shown(text, kShownValue) + "'" + hint + "; a disc image of that name is given as './" +
         shown(text, kShownValue) + "'";
}

// How many "--script" texts the command line holds, its arguments walked as the parse walks
// them: a refused text is named by its place among them.
int script_texts(int argc, char** argv) {
  int texts = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    const Option* o = option_named(argv[i]);
    if (!o || !o->value) continue;
    if (is(argv[i], "--script")) ++texts;
    ++i;
  }
  return texts;
}

// The whole text must be a number in int32, read as C reads one (white space, an optional
// sign, digits) but with nothing after its digits: a typo in a count must not silently become
// 0. A count takes no minus, "-0" neither: read as 0 it would be "no limit".
enum class Number { kTaken, kNotANumber, kTooLarge, kTooSmall };
Number whole_number(const char* text, bool counts, int32_t* out) {
  const char* sign = text;
  while (std::isspace(static_cast<unsigned char>(*sign))) ++sign;
  const char* digits = *sign == '+' || *sign == '-' ? sign + 1 : sign;
  if (*digits < '0' || *digits > '9' || (counts && *sign == '-')) return Number::kNotANumber;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(sign, &end, 10);
  if (*end != '\0') return Number::kNotANumber;
  if (v > INT32_MAX) return Number::kTooLarge;  // past its own range strtoll gives that side's limit
  if (v < INT32_MIN) return Number::kTooSmall;
  *out = int32_t(v);
  return Number::kTaken;
}

// What a number option takes. A number past the range is told the range.
std::string expected_number(bool counts_fields, Number number) {
  const std::string largest = grouped(INT32_MAX);
  if (counts_fields)
    return number == Number::kTooLarge ? "a number of fields (0 to " + largest + ")" : "a number of fields (0 or more)";
  if (number == Number::kNotANumber) return "a whole number";
  return "a whole number (" + grouped(INT32_MIN) + " to " + largest + ")";
}

std::string bad_value(const char* option, const char* value, const std::string& expected) {
  return std::string("bad value '") + shown(value, kShownValue) + "' for " + option + ": expected " + expected;
}

// A script the parse stopped in: what it left would be dropped, so the run is refused, naming
// the entry (counted over all the script texts, as the entries are held; `first` is the number
// held before the command line's), its line in a text of several lines, and its text when there
// are several.
std::string bad_script(const char* text, const char* left, int32_t first, int place, int texts) {
  int32_t line = 1;
  for (const char* c = text; c < left; ++c) line += *c == '\n';
  const bool multi_line = std::strchr(text, '\n') != nullptr;
  std::string where = multi_line ? " (line " + std::to_string(line) + ")" : "";
  // Stopped where an entry begins: all the entries are taken, or that entry names nothing.
  const bool at_entry_start = left == text || left[-1] == ',';
  if (input_script_count == kInputScriptEntries && at_entry_start)
    return "--script: entry " + std::to_string(input_script_count + 1) + where + " is one more than the " +
           std::to_string(kInputScriptEntries) + " entries an input script holds";
  const int32_t entry = input_script_count - first + (at_entry_start ? 1 : 0);
  // The entry the parse stopped in or after: from the comma before it to the next comma or
  // line end, or to the line end that stopped it.
  const char* from = left;
  while (from > text && from[-1] != ',') --from;
  while (from < left && std::isspace(static_cast<unsigned char>(*from))) ++from;
  const char* to = left;
  if (*to == '\n')
    ++to;
  else
    while (*to && *to != ',' && *to != '\n') ++to;
  const std::string which = texts > 1 ? "--script " + std::to_string(place) : "--script";
  return "bad entry " + std::to_string(entry) + where + " '" + shown(std::string(from, to), kShownValue) + "' in " +
         which +
         ": expected a start field, an optional ':', one action and an optional ':' with a duration "
         "(e.g. 600:R:30), entries separated by ','";
}
}  // namespace

int32_t read_decimal(const char* text, const char** end) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') {
    if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  if (end) *end = p == digits ? text : p;  // no digits: nothing is consumed
  return int32_t(v);
}

bool parse_command_line(int argc, char** argv, CommandLine& out) {
  const int texts = script_texts(argc, argv);
  const int32_t first = input_script_count;
  int place = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (is(a, "--headless")) {
      run_options.headless = true;
    } else if (is(a, "--no-update")) {
      out.no_update = true;
      run_options.no_update = true;
    } else if (is(a, "--trace")) {
      LogLevel = 2;
    } else if (is(a, "--trace3")) {
      LogLevel = 3;
    } else if (is(a, "--interp")) {
      run_options.interpreter_only = true;
    } else if (is(a, "--no-runahead")) {
      run_options.runahead = false;
    } else if (is(a, "--runahead")) {
      run_options.runahead = true;
    } else if (is(a, "--fullscreen") || is(a, "--windowed") || is(a, "--gdi")) {
      apply_display_option(a, nullptr);
    } else if (is(a, "--aspect") || is(a, "--filter") || is(a, "--size")) {
      if (!next) continue;  // ignored at the end of the command line
      if (apply_display_option(a, next) != 0) {
        out.error = bad_value(a, next, is(a, "--size") ? "a width, or a width, \"x\" and a height (e.g. 1280x960)"
                                                         : "a whole number");
        return false;
      }
      ++i;
    } else if (next && (is(a, "--dump") || is(a, "--frames") || is(a, "--fuzz"))) {
      int32_t n = 0;
      const bool counts_fields = !is(a, "--fuzz");
      const Number number = whole_number(next, counts_fields, &n);
      if (number != Number::kTaken) {
        out.error = bad_value(a, next, expected_number(counts_fields, number));
        return false;
      }
      if (is(a, "--dump")) {
        run_options.dump_interval = uint32_t(n);
      } else if (is(a, "--frames")) {
        run_options.frame_limit = uint64_t(int64_t(n));
      } else {
        run_options.fuzz_seed = uint32_t(n);
        run_options.fuzz = n != 0;
      }
      ++i;
    } else if (next && is(a, "--wav")) {
      out.has_wav = true;
      out.wav = next;
      ++i;
    } else if (next && is(a, "--script")) {
      ++place;
      if (const char* left = parse_input_script(next)) {
        out.error = bad_script(next, left, first, place, texts);
        return false;
      }
      ++i;
    } else if (const std::string unknown = unknown_option(a); !unknown.empty()) {
      out.error = unknown;
      return false;
    } else {
      // Also "--dump", "--frames", "--fuzz", "--wav" and "--script" with nothing after them:
      // the search for an image of that name then fails with the usual message.
      out.has_image = true;
      out.image = a;
    }
  }
  // The log's lines go to standard error: a recording there would carry them as sound.
  if (const char* kind = out.has_wav ? platform_standard_error_at(out.wav.c_str()) : nullptr) {
    out.error = "cannot use '" + shown(out.wav, kShownPath) + "' for --wav: it is the same " + kind +
                " as standard error, where the log's lines go";
    return false;
  }
  return true;
}

std::string wav_refusal(const std::string& file, const WavRefusal& refusal) {
  static const char* const kLeft[] = {"", "; the file was left as it was", "; the file was left empty",
                                      "; 44 bytes of a trial are left at its end"};
  return std::string(refusal.left == WavFileLeft::kNoFile ? "cannot create '" : "cannot write over '") +
         shown(file, kShownPath) + "' for --wav: " + refusal.reason + kLeft[int(refusal.left)];
}
