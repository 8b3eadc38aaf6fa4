/*
 * Turns the command-line words into an Options value or one error text, and writes the help.
 * parseOptions looks a word up in kOptions, fetches its value where the row asks for one, and
 * passes both to apply, which tests the value and stores it; conflicts between options are tested
 * after the last word. Parsing stops at the first bad word and leaves the earlier settings in the
 * result, so a caller has to look at the error before using them. The help is written apart from
 * the table, so a new option needs an Opt, a row, a case in apply and its help lines.
 */
#include "app/options.h"

#include "app/text.h"
#include "autoplay/auto_player.h"
#include "build_config.h"
#include "core/mission_table.h"

namespace app {

// Makes user input printable inside a one-line error: a tab comes out as \x09. Bytes from 0x80 up
// pass unchanged, which keeps UTF-8 text readable. Quotes and backslashes are not escaped, so the
// result is for reading, not for parsing back.
std::string quotedArgument(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "'";
  for (char c : s) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control character
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) {
      out += "\\x";
      // High half first: 0x1B gives 1 and then B.
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += c;
    }
  }
  return out + "'";
}

namespace {

enum class Opt { Help, Headless, Windowed, Quiet, Scene, Script, Seed, Fps, DataDir, MaxSeconds, Screenshot, Frames, Size, Autoplay, Mission };

// The name includes its dashes and is compared whole, so abbreviations are not recognized.
// takesValue decides whether the parser may consume the following word.
struct OptionInfo {
  std::string_view name;
  Opt opt;
  bool takesValue;
};

// Names must be unique: the lookup runs through the whole table, so a later duplicate would win.
constexpr OptionInfo kOptions[] = {
    {"--help", Opt::Help, false},         {"-h", Opt::Help, false},
    {"--headless", Opt::Headless, false}, {"--quiet", Opt::Quiet, false},
    {"--scene", Opt::Scene, true},        {"--script", Opt::Script, true},
    {"--seed", Opt::Seed, true},          {"--fps", Opt::Fps, true},
    {"--data-dir", Opt::DataDir, true},   {"--max-seconds", Opt::MaxSeconds, true},
    {"--windowed", Opt::Windowed, false}, {"--screenshot", Opt::Screenshot, true},
    {"--frames", Opt::Frames, true},      {"--size", Opt::Size, true},
    {"--autoplay", Opt::Autoplay, true},  {"--mission", Opt::Mission, true},
};

// Applies one option's value; returns an error text or empty.
std::string apply(Options& o, const OptionInfo& info, std::string_view value) {
  switch (info.opt) {
    case Opt::Help: o.help = true; return {};
    case Opt::Headless: o.headless = true; return {};
    case Opt::Windowed: o.windowed = true; return {};
    case Opt::Screenshot:
      // An empty value can arrive as `--screenshot=` or as an empty argument.
      if (value.empty()) return "--screenshot needs a file name";
      o.screenshot = value;
      return {};
    case Opt::Frames: {
      auto v = parseInt(value);
      if (!v || *v < 1 || *v > kMaxFrames)
        return "--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", got " + quotedArgument(value);
      o.frames = *v;
      return {};
    }
    case Opt::Size: {
      // Splits at the first x: 1280x720 gives "1280" and "720". Without an x both sides stay empty
      // and fall into the same error as a side out of range.
      const auto x = value.find('x');
      auto w = x == std::string_view::npos ? std::nullopt : parseInt(value.substr(0, x));
      auto h = x == std::string_view::npos ? std::nullopt : parseInt(value.substr(x + 1));
      auto fits = [](std::optional<int> v) { return v && *v >= kMinWindowSide && *v <= kMaxWindowSide; };
      if (!fits(w) || !fits(h))
        return "--size needs WIDTHxHEIGHT, each from " + std::to_string(kMinWindowSide) + " to " +
               std::to_string(kMaxWindowSide) + ", got " + quotedArgument(value);
      // Stored only once both sides fit, so a bad size leaves the width and height as they were.
      o.width = *w;
      o.height = *h;
      return {};
    }
    case Opt::Autoplay:
      // The style is checked here but stored as text. The message spells the styles out, so it has
      // to be kept in step with styleNamed.
      if (!autoplay::styleNamed(value)) return "--autoplay needs idle, spray or player, got " + quotedArgument(value);
      o.autoplay = value;
      return {};
    case Opt::Mission: {
      auto v = parseInt(value);
      if (!v || *v < 0 || *v >= mission_table::kCount)
        return "--mission needs a whole number from 0 to " + std::to_string(mission_table::kCount - 1) + ", got " +
               quotedArgument(value);
      o.mission = *v;
      // Mission 0 is both a valid choice and the default, so the number alone cannot tell whether
      // the option was given; the combination test in parseOptions needs to know.
      o.missionGiven = true;
      return {};
    }
    case Opt::Quiet: o.quiet = true; return {};
    case Opt::Scene:
      if (value.empty()) return "--scene needs a scene name";
      o.scene = value;
      return {};
    case Opt::Script:
      if (value.empty()) return "--script needs a file name (or - for standard input)";
      o.script = value;
      return {};
    case Opt::Seed: {
      auto v = parseUint64(value);
      // The upper bound in the text is the largest 64-bit unsigned value, 2^64 - 1.
      if (!v) return "--seed needs a whole number from 0 to 18446744073709551615, got " + quotedArgument(value);
      o.seed = *v;
      return {};
    }
    case Opt::Fps: {
      auto v = parseInt(value);
      if (!v || *v < 1 || *v > kMaxFps)
        return "--fps needs a whole number from 1 to " + std::to_string(kMaxFps) + ", got " + quotedArgument(value);
      o.fps = *v;
      return {};
    }
    case Opt::DataDir:
      if (value.empty()) return "--data-dir needs a directory";
      o.dataDir = value;
      return {};
    case Opt::MaxSeconds: {
      auto v = parseNumber(value);
      // Zero is refused, fractions such as 0.5 are accepted.
      if (!v || *v <= 0) return "--max-seconds needs a number of seconds above 0, got " + quotedArgument(value);
      o.maxSeconds = *v;
      return {};
    }
  }
  // Reached when an Opt has no case above; the text then stops the parse like a bad value.
  return "unhandled option";
}

}  // namespace

// Expects the arguments without the program name, which would be reported as an unexpected
// argument. An option given twice keeps its last value, since apply overwrites.
ParsedOptions parseOptions(std::span<const std::string_view> args) {
  ParsedOptions r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    // Optional, to tell `--scene=` with its empty value from `--scene` with none.
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // Only the first = splits, so `--script=a=b` names the file a=b. Words with a single dash
      // are not split, which makes `-h=1` an unknown option.
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    const OptionInfo* info = nullptr;
    for (const auto& o : kOptions)
      if (o.name == name) info = &o;
    if (!info) {
      // A lone - counts as a stray argument, not an option; it has a meaning only as the value of
      // --script.
      r.error = arg.starts_with("-") && arg != "-" ? "unknown option " + quotedArgument(arg)
                                                   : "unexpected argument " + quotedArgument(arg);
      return r;
    }
    std::string_view value;
    if (info->takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Takes the next word as it is, even one that starts with a dash, which is how `--script
        // -` works. Moving i keeps that word from being read as an option.
        value = args[++i];
      } else {
        r.error = std::string(name) + " needs a value";
        return r;
      }
    } else if (inlineValue) {
      // Catches forms such as `--headless=1`, whose value would otherwise be dropped silently.
      r.error = std::string(name) + " takes no value";
      return r;
    }
    if (std::string e = apply(r.options, *info, value); !e.empty()) {
      r.error = std::move(e);
      return r;
    }
  }
  // Combinations that cannot work.
  const Options& o = r.options;
  // The chain reports the first conflict it meets, so the order decides which message appears when
  // several apply. It runs with --help too.
  if (o.headless && o.needsWindow())
    r.error = std::string(o.windowed ? "--windowed" : "--screenshot") + " needs a window, but --headless was given";
  else if (!o.script.empty() && o.windowed)
    r.error = "--script runs headless (or sets up a --screenshot); it cannot be combined with --windowed";
  else if (!o.autoplay.empty() && (!o.script.empty() || o.windowed || !o.screenshot.empty() || !o.scene.empty()))
    r.error = "--autoplay plays a story mission headless; it cannot be combined with --script, --scene, --windowed or --screenshot";
  else if (o.missionGiven && o.autoplay.empty())
    r.error = "--mission chooses the autoplayer's mission; it needs --autoplay";
  else if (o.frames > 0 && !o.wantsWindow())
    r.error = "--frames counts windowed frames; headless runs use --max-seconds";
  return r;
}

// The limits of --fps and --mission are inserted from their constants and follow them. The
// defaults, such as 1280x720 and 60, are plain text and must be changed by hand along with the
// values they describe.
std::string helpText() {
  std::string t;
  t += "Usage: breachline [options]\n";
  t += std::string(eng::build::kProductName) + " " + eng::build::kVersion +
       ": runs the game in a window; without a display, or with a script, it runs\nheadless.\n\n";
  t += "Options:\n";
  t += "  --headless          run without a window\n";
  t += "  --windowed          run in a window, or fail (exit status 2) when none can be opened\n";
  t += "  --screenshot FILE   windowed: write the last frame as a PNG file, then quit\n";
  t += "  --frames N          windowed: run N frames at the fixed frame rate, then quit\n";
  t += "                      (default with --screenshot: 1)\n";
  t += "  --size WxH          window size in pixels (default 1280x720)\n";
  t += "  --scene NAME        the first scene (default: the game's first scene)\n";
  t += "  --script FILE       console commands to run, one per line; - reads standard input;\n";
  t += "                      with --screenshot they run first, then the frames are drawn\n";
  t += "  --seed N            seed of the random numbers (default: from the clock; the\n";
  t += "                      transcript's first line shows the seed used)\n";
  t += "  --fps N             fixed frame rate of the headless loop and of --frames, 1.." +
       std::to_string(kMaxFps) + "\n                      (default 60)\n";
  t += "  --data-dir DIR      where settings and analytics live (default: $BREACHLINE_DATA_DIR,\n";
  t += "                      else $XDG_DATA_HOME/breachline, else ~/.local/share/breachline)\n";
  t += "  --max-seconds S     quit after S seconds of game time (default headless without a\n";
  t += "                      script: 5)\n";
  t += "  --autoplay STYLE     play a story mission headless as a player would: idle, spray\n";
  t += "                      (holds Fire, turns slowly) or player (aims, bursts, cover);\n";
  t += "                      ends with one line 'result mission=M style=S seed=N outcome=...'\n";
  t += "  --mission N         the story mission --autoplay plays, 0.." + std::to_string(mission_table::kCount - 1) +
       " (default 0)\n";
  t += "  --quiet             do not echo engine log lines to stderr\n";
  t += "  -h, --help          show this text\n\n";
  t += "The transcript goes to stdout, one line per command. Exit status: 0 when every check\n";
  t += "passed, 1 when an expect failed, 2 for bad options, an unreadable script, or no window\n";
  t += "for --windowed. In a window the backquote key opens the console; see README.md for the\n";
  t += "controls.\n";
  t += "Commands: see docs/console.md, or run the command 'help' in a script.\n";
  return t;
}

}  // namespace app
