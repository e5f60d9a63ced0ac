#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/build_identity.h"
#include "host/display_settings.h"
#include "host/host_input.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"

namespace {

struct CommandLineTest : testing::Test {
  void SetUp() override { use(kHdBuild); }
  void TearDown() override {
    build_identity = &kHdBuild;
    reset_display_settings();
    run_options = RunOptions{};
    LogLevel = 1;
    reset_host_input();
  }
  void use(const BuildIdentity& b) {
    build_identity = &b;
    reset_display_settings();
    run_options = RunOptions{};
    LogLevel = 1;
    reset_host_input();
  }
  bool parse(std::vector<std::string> args) {
    args.insert(args.begin(), "player_hd");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    line = CommandLine{};
    return parse_command_line(int(argv.size()), argv.data(), line);
  }
  CommandLine line;
};

TEST_F(CommandLineTest, FlagsAndNumbersReachTheirSettings) {
  ASSERT_TRUE(parse({"--headless", "--interp", "--no-runahead", "--dump", "60", "--frames", "300", "--fuzz",
                     "-7", "--gdi", "--fullscreen", "--no-update"}));
  EXPECT_TRUE(run_options.headless);
  EXPECT_TRUE(run_options.interpreter_only);
  EXPECT_FALSE(run_options.runahead);
  EXPECT_EQ(run_options.dump_interval, 60u);
  EXPECT_EQ(run_options.frame_limit, 300u);
  EXPECT_EQ(run_options.fuzz_seed, uint32_t(-7));
  EXPECT_TRUE(run_options.fuzz);
  EXPECT_EQ(display_settings.gpu_allowed, 0);
  EXPECT_EQ(display_settings.fullscreen_requested, 1);
  EXPECT_TRUE(line.no_update);
  EXPECT_FALSE(line.has_image);

  ASSERT_TRUE(parse({"--no-runahead", "--runahead", "--fullscreen", "--windowed", "--fuzz", "0"}));
  EXPECT_TRUE(run_options.runahead);
  EXPECT_EQ(display_settings.fullscreen_requested, 0);
  EXPECT_FALSE(run_options.fuzz);  // a seed of 0 leaves random input off
}

TEST_F(CommandLineTest, LastOneWins) {
  ASSERT_TRUE(parse({"--trace3", "--trace", "first.bin", "second.cue"}));
  EXPECT_EQ(LogLevel, 2);
  EXPECT_EQ(line.image, "second.cue");
  ASSERT_TRUE(parse({"--trace", "--trace3"}));
  EXPECT_EQ(LogLevel, 3);
  // Options are case-sensitive: this one is none, and is refused.
  EXPECT_FALSE(parse({"--Headless", "game.bin"}));
  EXPECT_FALSE(run_options.headless);
  EXPECT_EQ(line.error.find("unknown option '--Headless'"), 0u) << line.error;
}

// An argument that reads as an option and is none is refused, and says how an image of that
// name is given; any other argument is the image.
TEST_F(CommandLineTest, UnknownOptionsAreRefused) {
  const std::string options =
      "the options are --headless, --no-update, --trace, --trace3, --dump N, --frames N, --aspect N, --filter N, "
      "--size WxH, --fullscreen, --windowed, --gdi, --interp, --no-runahead, --runahead, --fuzz N, --wav FILE, "
      "--script TEXT";
  const std::string long_option = "--" + std::string(300, 'x');
  const struct Case {
    std::vector<std::string> args;
    std::string error;
  } refused[] = {
      {{"--frmaes", "100", "game.bin"},
       "unknown option '--frmaes'; " + options + "; a disc image of that name is given as './--frmaes'"},
      {{"--help", "game.bin"}, "unknown option '--help'; " + options + "; a disc image of that name is given as './--help'"},
      {{"game.bin", "--"}, "unknown option '--'; " + options + "; a disc image of that name is given as './--'"},
      {{"-frames", "10", "game.bin"},
       "unknown option '-frames' (did you mean '--frames'?); a disc image of that name is given as './-frames'"},
      {{"game.bin", "-headless"},
       "unknown option '-headless' (did you mean '--headless'?); a disc image of that name is given as './-headless'"},
      // The start of an option's name, two letters or more: the options it may begin.
      {{"-frame", "5", "game.bin"},
       "unknown option '-frame' (did you mean '--frames'?); a disc image of that name is given as './-frame'"},
      {{"game.bin", "-fram"},
       "unknown option '-fram' (did you mean '--frames'?); a disc image of that name is given as './-fram'"},
      {{"-headl", "game.bin"},
       "unknown option '-headl' (did you mean '--headless'?); a disc image of that name is given as './-headl'"},
      {{"-tr", "game.bin"},
       "unknown option '-tr' (did you mean '--trace' or '--trace3'?); a disc image of that name is given as './-tr'"},
      {{"-trace", "game.bin"},
       "unknown option '-trace' (did you mean '--trace'?); a disc image of that name is given as './-trace'"},
      {{long_option},
       "unknown option '" + long_option.substr(0, 80) + "...'; " + options + "; a disc image of that name is given as './" +
           long_option.substr(0, 80) + "...'"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(parse(c.args)) << c.args[0];
    EXPECT_EQ(line.error, c.error);
  }
  for (const char* image : {"./--frmaes", "-", "-game.bin", "-x", "-f", "-frames5", "--frames"}) {
    ASSERT_TRUE(parse({"game.bin", image})) << image << ": " << line.error;
    EXPECT_EQ(line.image, image);
  }
}

TEST_F(CommandLineTest, AspectAndFilterAreTakenModuloTheirCounts) {
  struct Case {
    const BuildIdentity* build;
    const char* aspect;
    const char* filter;
    int32_t want_aspect, want_filter;
  } cases[] = {
      {&kHdBuild, "5", "7", 1, 1},       {&kStandardBuild, "5", "7", 1, 3},
      {&kHdBuild, "-1", "-1", 3, 5},     {&kStandardBuild, "-6", "-5", 2, 3},
      {&kHdBuild, "-2147483648", "2147483647", 0, 1},
  };
  for (const Case& c : cases) {
    use(*c.build);
    ASSERT_TRUE(parse({"--aspect", c.aspect, "--filter", c.filter})) << c.aspect << " " << c.filter;
    EXPECT_EQ(display_settings.aspect_mode, c.want_aspect) << c.aspect;
    EXPECT_EQ(display_settings.filter, c.want_filter) << c.filter;
  }
}

TEST_F(CommandLineTest, SizeTakesAWidthAndAnOptionalHeight) {
  ASSERT_TRUE(parse({"--size", "1280x960"}));
  EXPECT_EQ(display_settings.requested_width, 1280);
  EXPECT_EQ(display_settings.requested_height, 960);
  use(kHdBuild);
  ASSERT_TRUE(parse({"--size", "800"}));
  EXPECT_EQ(display_settings.requested_width, 800);
  EXPECT_EQ(display_settings.requested_height, 0);
}

TEST_F(CommandLineTest, BadValuesAreRefusedWithAMessage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--dump", "abc"},     {"--dump", "-1"},        {"--frames", "10x"},  {"--frames", "99999999999"},
      {"--fuzz", ""},        {"--aspect", "wide"},    {"--filter", "1.5"},  {"--size", "big"},
      {"--size", "640x"},    {"--size", "0x480"},     {"--size", "640x-1"}, {"--size", "x480"},
  };
  for (const auto& args : bad) {
    EXPECT_FALSE(parse(args)) << args[0] << " " << args[1];
    EXPECT_NE(line.error.find(args[0]), std::string::npos) << line.error;
  }
}

// A number is read as C reads one, white space and a sign before its digits, but must fill
// its text: what follows the digits is a typo. A minus before a count is one too, wherever it
// stands, "-0" as well (read as 0, it would be "no limit"); the seed of "--fuzz" keeps its minus.
TEST_F(CommandLineTest, NumbersTakeWhiteSpaceAndASignBeforeTheirDigits) {
  const char* const fields = "a number of fields (0 or more)";
  const struct Case {
    const char* option;
    const char* value;
    const char* expected;
  } refused[] = {{"--frames", "-0", fields},
                 {"--dump", "-0", fields},
                 {"--frames", " -5", fields},
                 {"--dump", "\t-0", fields},
                 {"--frames", " \n-99999999999", fields},
                 {"--frames", "+", fields},
                 {"--dump", "+ 5", fields},
                 {"--frames", "+-5", fields},
                 {"--frames", " \t", fields},
                 {"--frames", "300x", fields},
                 {"--dump", "300 ", fields},
                 {"--frames", " +300\n", fields},
                 {"--frames", "--headless", fields},
                 {"--fuzz", "-", "a whole number"},
                 {"--fuzz", "+ 7", "a whole number"},
                 {"--fuzz", "-+7", "a whole number"},
                 {"--fuzz", "\v", "a whole number"},
                 {"--fuzz", "7 ", "a whole number"},
                 {"--fuzz", "--headless", "a whole number"},
                 {"--fuzz", " +2147483648", "a whole number (-2,147,483,648 to 2,147,483,647)"}};
  for (const Case& c : refused) {
    EXPECT_FALSE(parse({c.option, c.value, "game.bin"})) << c.option << " '" << c.value << "'";
    EXPECT_EQ(line.error, "bad value '" + escape_text(c.value) + "' for " + c.option + ": expected " + c.expected);
  }
  // Every white space that C's isspace gives, before a sign or the digits.
  const struct Taken {
    const char* frames;
    const char* dump;
    const char* fuzz;
    uint64_t frame_limit;
    uint32_t dump_interval;
    uint32_t fuzz_seed;
  } taken[] = {{"010", "0", "-2147483648", 10, 0, 0x80000000u},
               {"+300", "+60", "+7", 300, 60, 7},
               {" 300", "\t60", " -7", 300, 60, uint32_t(-7)},
               {" \t\n\v\f\r+2147483647", "\f+0", "\r\n-0", 2147483647, 0, 0},
               {"+0", " 1", "\v+2147483647", 0, 1, 2147483647u}};
  for (const Taken& t : taken) {
    SCOPED_TRACE(std::string("'") + t.frames + "' '" + t.dump + "' '" + t.fuzz + "'");
    run_options = RunOptions{};
    ASSERT_TRUE(parse({"--frames", t.frames, "--dump", t.dump, "--fuzz", t.fuzz})) << line.error;
    EXPECT_EQ(run_options.frame_limit, t.frame_limit);
    EXPECT_EQ(run_options.dump_interval, t.dump_interval);
    EXPECT_EQ(run_options.fuzz_seed, t.fuzz_seed);
    EXPECT_EQ(run_options.fuzz, t.fuzz_seed != 0);
    EXPECT_FALSE(line.has_image);
  }
}

TEST_F(CommandLineTest, AValueOptionAtTheEnd) {
  // Display options are ignored; the others become the image name.
  ASSERT_TRUE(parse({"game.bin", "--aspect"}));
  EXPECT_EQ(line.image, "game.bin");
  EXPECT_EQ(display_settings.aspect_mode, 0);
  for (const char* opt : {"--dump", "--frames", "--fuzz", "--wav", "--script"}) {
    ASSERT_TRUE(parse({"game.bin", opt}));
    EXPECT_EQ(line.image, opt);
  }
}

TEST_F(CommandLineTest, ScriptsAccumulate) {
  ASSERT_TRUE(parse({"--script", "10:R", "--script", "20:S,30"}));
  ASSERT_EQ(input_script_count, 3);
  EXPECT_EQ(input_script[0].action, 'R');
  EXPECT_EQ(input_script[2].start, 30);
}

// A script whose parse would stop with text left (and drop that text) is refused, naming the
// entry it stopped in, and its line for a text of several lines.
TEST_F(CommandLineTest, BadScriptsAreRefusedWithTheEntry) {
  const struct Case {
    std::vector<std::string> args;  // "--script" and its text, or several
    std::string error;
  } cases[] = {
      {{"--script", "100:1:3,600:R:31 640:D:20"}, "bad entry 2 '600:R:31 640:D:20' in --script:"},
      {{"--script", "100:R:3O"}, "bad entry 1 '100:R:3O' in --script:"},
      {{"--script", "600:R:31;640:D:20"}, "bad entry 1 '600:R:31;640:D:20' in --script:"},
      // One entry a line, each ending with its comma: the line of the bad one.
      {{"--script", "100:1:3,\n600:R:31,\n640:D:2O,\n690:1:3"}, "bad entry 3 (line 3) '640:D:2O' in --script:"},
      // The line end that stopped the parse is shown.
      {{"--script", "100:1:3\n600:R:31"}, "bad entry 1 (line 1) '100:1:3\\x0A' in --script:"},
      {{"--script", "600:R:3\r\n700:L:3"}, "bad entry 1 (line 1) '600:R:3\\x0D' in --script:"},
      // An entry with neither a start field nor an action names nothing.
      {{"--script", "600:R:3,,700:L:3"}, "bad entry 2 '' in --script:"},
      {{"--script", ","}, "bad entry 1 '' in --script:"},
      {{"--script", "600:R:3,:,700:L:3"}, "bad entry 2 ':' in --script:"},
      // Over several texts: counted over them all, and the text named.
      {{"--script", "1:U,2:U,3:U", "--script", "4:U,xx"}, "bad entry 5 'xx' in --script 2:"},
      {{"--script", "1:U,xx", "--script", "4:U"}, "bad entry 2 'xx' in --script 1:"},
      {{"--script", "1:U", "--script", "2:U,,3:U"}, "bad entry 3 '' in --script 2:"},
      // A value is no text of its own, even one spelt like the option.
      {{"--wav", "--script", "--script", "1:U,xx"}, "bad entry 2 'xx' in --script:"},
  };
  for (const Case& c : cases) {
    reset_host_input();
    std::vector<std::string> args = c.args;
    args.push_back("game.bin");
    EXPECT_FALSE(parse(args)) << c.args.back();
    EXPECT_EQ(line.error.find(c.error), 0u) << line.error;
  }
  // Entries past the 256 an input script holds, over several options: counted over them all.
  reset_host_input();
  std::string first, second;
  for (int i = 0; i < 200; ++i) first += std::to_string(i) + "U,";
  for (int i = 0; i < 60; ++i) second += std::to_string(i) + "D,";
  EXPECT_FALSE(parse({"--script", first, "--script", second}));
  EXPECT_NE(line.error.find("entry 257 is one more than the 256 entries"), std::string::npos) << line.error;
  // A good script of several lines is taken whole.
  reset_host_input();
  ASSERT_TRUE(parse({"--script", "100:1:3,\n 600:R:31,\n640:D:20", "game.bin"}));
  EXPECT_EQ(input_script_count, 3);
  EXPECT_EQ(input_script[2].duration, 20);
}

TEST(ReadDecimal, FollowsTheCLibraryRules) {
  struct Case {
    const char* text;
    int32_t value;
    size_t consumed;
  } cases[] = {{"  42x", 42, 4}, {"-17", -17, 3}, {"+5", 5, 2}, {"  abc", 0, 0},
               {"", 0, 0},       {"99999999999", INT32_MAX, 11}, {"-99999999999", INT32_MIN, 12}};
  for (const Case& c : cases) {
    const char* end;
    EXPECT_EQ(read_decimal(c.text, &end), c.value) << c.text;
    EXPECT_EQ(size_t(end - c.text), c.consumed) << c.text;
  }
}

}  // namespace
