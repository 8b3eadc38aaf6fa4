// Fuzzing the script and option parsers with seeded random and mutated input. In CI a bounded
// count runs; BREACHLINE_FUZZ_LINES sets how many lines (and a quarter as many option sets) for a
// longer run by hand, BREACHLINE_RELIABILITY_SEED another seed.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/options.h"
#include "tests/reliability/game_process.h"

namespace reliability {
namespace {

// Lines the console understands, as scripts write them: the seeds of the mutations.
const char* const kCorpus[] = {
    "wait 0.5",
    "frames 10",
    "timescale 0.5",
    "load Building_v2",
    "press Fire",
    "hold \"Fire Mode\"",
    "release Jump",
    "axis \"Mouse X\" -0.25",
    "click moveToNextLevel",
    "click \"replay (pause)\"",
    "setkey Level 3",
    "setkey Playername1 \"Ace \\\"the\\\" pilot\"",
    "key GameCurrency",
    "expect key GameCurrency 500",
    "expect text Banner \"Mission\\nComplete\"",
    "expect active SuccessScreen true",
    "text \"Missions/Levels 2/Bomb HUD/BombTimeController/time\"",
    "position FpsPlyer",
    "active PauseScreen",
    "scene",
    "log",
    "sounds",
    "help",
    "god",
    "kill FpsPlyer",
    "give 2",
    "quit",
    "# a comment",
    "wait 1 # and a comment after",
};

// Pieces that tend to break parsers: quotes, escapes, comments, blanks, odd bytes and numbers.
const char* const kPieces[] = {
    "\"", "\\", "\\\"", "\\\\", "\\n", "#", " ", "\t", "\r", "\n", std::string("\0", 1).c_str(),
    "\xE2\x80\xAE", "\xFF", "\xC3", "+", "-", "+-1", "-+1", "--1", "1e400", "-1e400", "1e-400", "nan", "inf",
    "-inf", "0x10", "-0", ".5", "5.", "1e", "1e+", "9999999999", "-2147483649", "2147483648", "18446744073709551616",
    "=", "==", "--", "\"\"", "\"a b\"", "a\"b c\"",
};

// Index 10 is the NUL entry. A C string ends at its first NUL, so that piece is built here as a
// one-byte string; a piece added earlier in the table shifts the entry, and this index has to move
// with it.
std::string piece(std::mt19937_64& rng) {
  const std::size_t i = rng() % std::size(kPieces);
  return i == 10 ? std::string(1, '\0') : std::string(kPieces[i]);
}

// Applies one to four edits, each to the result of the one before. An empty string is accepted:
// erasing and overwriting skip it, while inserting a piece or swapping a word can fill it again.
std::string mutate(std::string s, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 5) {
      case 0: s.insert(at, piece(rng)); break;
      case 1:
        if (!s.empty()) s.erase(std::min(at, s.size() - 1), 1 + rng() % 4);
        break;
      case 2:
        if (!s.empty()) s[std::min(at, s.size() - 1)] = static_cast<char>(rng() % 256);
        break;
      case 3: {  // a word swapped for an odd piece
        // The word starts after the nearest space at or before the position, quoted or not. For
        // "wait 0.5" and position 6 the space is at 4, so start is 5, no space follows, and "0.5"
        // is replaced, giving for instance "wait nan".
        const std::size_t space = s.rfind(' ', at);
        const std::size_t start = space == std::string::npos ? 0 : space + 1;
        const std::size_t end = s.find(' ', start);
        s.replace(start, (end == std::string::npos ? s.size() : end) - start, piece(rng));
        break;
      }
      // Repeats up to seven characters in place: "log" at 0 with length 2 becomes "lolog". At the
      // end of the string there is nothing to copy.
      default: s.insert(at, s.substr(at, rng() % 8)); break;
    }
  }
  return s;
}

// One line in four is built from nothing, out of 0 to 39 parts that are an odd piece two times in
// three and otherwise a random byte. The rest are mutated corpus lines, which stay closer to real
// commands.
std::string randomLine(std::mt19937_64& rng) {
  if (rng() % 4 == 0) {
    std::string s;
    const std::size_t n = rng() % 40;
    for (std::size_t i = 0; i < n; ++i) s += rng() % 3 ? piece(rng) : std::string(1, static_cast<char>(rng() % 256));
    return s;
  }
  return mutate(kCorpus[rng() % std::size(kCorpus)], rng);
}

// Makes a line printable for failure messages. The backslash is escaped too, so a printed \x09 can
// only mean a tab byte. The loop variable is unsigned because a negative char would print as more
// than two hex digits.
std::string shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7f || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Checks a round trip, not what a command does. A refused line must leave no words behind; an
// accepted one must survive quoting and parsing again, first as a whole line and then word by
// word.
TEST(Fuzz, ScriptLinesParseAndQuoteBackToThemselves) {
  const int lines = countFromEnv("BREACHLINE_FUZZ_LINES", 4000);
  std::mt19937_64 rng(baseSeed() + 3);
  int understood = 0, refused = 0;
  for (int i = 0; i < lines; ++i) {
    const std::string line = randomLine(rng);
    const app::ParsedLine parsed = app::parseLine(line);
    if (!parsed.error.empty()) {
      ++refused;
      ASSERT_TRUE(parsed.words.empty()) << shown(line);
      continue;
    }
    ++understood;
    // What the transcript prints for a command reads back as the same words.
    const std::string joined = app::joinWords(parsed.words);
    const app::ParsedLine again = app::parseLine(joined);
    ASSERT_EQ(again.error, "") << shown(line) << " -> " << shown(joined);
    ASSERT_EQ(again.words, parsed.words) << shown(line) << " -> " << shown(joined);
    for (const std::string& w : parsed.words) {
      const app::ParsedLine one = app::parseLine(app::quoteWord(w));
      ASSERT_EQ(one.words, std::vector<std::string>{w}) << shown(w);
    }
  }
  // ASSERT leaves the test at the first failure, so this prints only after every line has passed.
  std::cout << "[ figures  ] fuzzed script lines: " << lines << " (" << understood << " understood, " << refused
            << " refused), 0 failures\n";
}

// A random set of command-line options, some with values glued on with "=".
std::vector<std::string> randomOptions(std::mt19937_64& rng) {
  static const char* const kNames[] = {"--help",     "-h",      "--headless", "--quiet",    "--scene",
                                       "--script",   "--seed",  "--fps",      "--data-dir", "--max-seconds",
                                       "--bogus",    "-",       "--",         "-x",         "scene"};
  // The two longest numbers are 2^64 - 1, the largest unsigned 64-bit value, and the one after it,
  // which no longer fits. "--fps" puts an option name where a value is expected.
  static const char* const kValues[] = {"0", "1", "60", "1000", "1001", "-1", "+5", "0.5", "5", "1e9", "1e400",
                                        "nan", "18446744073709551615", "18446744073709551616", "", "-", "Building_v2",
                                        "/tmp/x", "--fps"};
  std::vector<std::string> args;
  const int n = static_cast<int>(rng() % 6);
  for (int i = 0; i < n; ++i) {
    std::string name = kNames[rng() % std::size(kNames)];
    std::string value = rng() % 3 ? kValues[rng() % std::size(kValues)] : mutate(kValues[rng() % std::size(kValues)], rng);
    if (rng() % 4 == 0) {
      args.push_back(name + "=" + value);
    } else {
      args.push_back(name);
      // One separate value in five is left out, so the next option name can end up where a value
      // belongs.
      if (rng() % 5) args.push_back(value);
    }
  }
  return args;
}

app::ParsedOptions parse(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return app::parseOptions(views);
}

// The fields are listed by hand, so one added to app::Options goes uncompared until it is added
// here. A NaN maxSeconds would differ even from itself; the caller rules that out first.
bool sameOptions(const app::Options& a, const app::Options& b) {
  return a.help == b.help && a.headless == b.headless && a.quiet == b.quiet && a.scene == b.scene &&
         a.script == b.script && a.seed == b.seed && a.fps == b.fps && a.dataDir == b.dataDir &&
         a.maxSeconds == b.maxSeconds;
}

TEST(Fuzz, OptionSetsAreAcceptedOnlyWithinTheirRanges) {
  // A quarter of the line count, 1000 for the default 4000; the lower bound keeps a count below 4
  // from testing nothing.
  const int sets = std::max(1, countFromEnv("BREACHLINE_FUZZ_LINES", 4000) / 4);
  std::mt19937_64 rng(baseSeed() + 4);
  int accepted = 0;
  for (int i = 0; i < sets; ++i) {
    const std::vector<std::string> args = randomOptions(rng);
    std::string all;
    for (const auto& a : args) all += "[" + shown(a) + "] ";
    const app::ParsedOptions r = parse(args);
    if (!r.ok()) {
      // One line that says what was wrong.
      ASSERT_EQ(r.error.find('\n'), std::string::npos) << all;
      continue;
    }
    ++accepted;
    const app::Options& o = r.options;
    // Checked whether or not --fps was given, so the default must lie in the range as well.
    ASSERT_GE(o.fps, 1) << all;
    ASSERT_LE(o.fps, app::kMaxFps) << all;
    if (o.maxSeconds) {
      ASSERT_TRUE(std::isfinite(*o.maxSeconds) && *o.maxSeconds > 0) << all;
    }
    // "--name value" and "--name=value" mean the same.
    std::vector<std::string> glued;
    for (std::size_t k = 0; k < args.size(); ++k) {
      const bool valued = args[k] == "--scene" || args[k] == "--script" || args[k] == "--seed" ||
                          args[k] == "--fps" || args[k] == "--data-dir" || args[k] == "--max-seconds";
      // Glues on the next argument even if it looks like an option, then skips it: {--fps, 60,
      // --quiet} becomes {--fps=60, --quiet}. A name already carrying "=" matches none of the six
      // and is copied as it is.
      if (valued && k + 1 < args.size()) {
        glued.push_back(args[k] + "=" + args[k + 1]);
        ++k;
      } else {
        glued.push_back(args[k]);
      }
    }
    const app::ParsedOptions g = parse(glued);
    ASSERT_TRUE(g.ok()) << all << "-> " << g.error;
    ASSERT_TRUE(sameOptions(o, g.options)) << all;
  }
  std::cout << "[ figures  ] fuzzed option sets: " << sets << " (" << accepted << " accepted), 0 failures\n";
}

}  // namespace
}  // namespace reliability
