#pragma once
// The developer console: one command language for scripted runs now and the in-game console
// later. A line holds one command and its arguments, separated by blanks; double quotes group
// words that hold blanks (inside them \" \\ \n \t stand for quote, backslash, newline, tab);
// # outside quotes starts a comment. Every command gives one result line; the runner prefixes
// it with the game time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Engine;
class GameObject;
struct LogLine;
struct PlayRecord;
}  // namespace eng

namespace app {

struct ParsedLine {
  std::vector<std::string> words;
  std::string error;  // empty when the line was understood
};
ParsedLine parseLine(std::string_view line);

// A word as it must be written for parseLine to read it back (quoted when needed).
std::string quoteWord(std::string_view word);
std::string joinWords(std::span<const std::string> words);

// One started sound as `sounds` lists it ("Chime on Director"), and one engine log line as `log`
// shows it (warnings and errors marked, line breaks as \n).
std::string soundText(const eng::PlayRecord& play);
std::string logLineText(const eng::LogLine& line);

// Passed and Failed are the outcomes of checks; Error is a command that could not be done.
enum class Status { Ok, Passed, Failed, Error };

struct CommandResult {
  Status status = Status::Ok;
  std::string text;
  static CommandResult ok(std::string text = "ok") { return {Status::Ok, std::move(text)}; }
  static CommandResult passed() { return {Status::Passed, "ok"}; }
  static CommandResult failed(std::string text) { return {Status::Failed, std::move(text)}; }
  static CommandResult error(std::string text) { return {Status::Error, std::move(text)}; }
};

class Console {
 public:
  using Args = std::span<const std::string>;  // the words after the command name
  using Handler = std::function<CommandResult(Console&, Args)>;

  struct Options {
    float frameDt = 1.0f / 60.0f;
    // Run-clock seconds after which no further frame is stepped.
    double maxSeconds = std::numeric_limits<double>::infinity();
  };

  explicit Console(eng::Engine& engine);
  Console(eng::Engine& engine, Options options);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  eng::Engine& engine() const { return engine_; }
  const Options& options() const { return options_; }

  // Adds a command or replaces one of the same name (how game code makes the cheats real).
  // `usage` is the argument part of the usage line, e.g. "OBJECT".
  void registerCommand(std::string name, std::string usage, Handler handler);
  bool hasCommand(std::string_view name) const;
  // Names in alphabetical order.
  std::vector<std::string> commandNames() const;
  // The error a command gives for arguments that do not fit: "usage: NAME USAGE".
  CommandResult usage(std::string_view name) const;

  // Adds a form of `expect` (`expect FORM ...`), or replaces one. The handler gets the words
  // after FORM and answers passed, or failed saying what it found; for arguments that do not
  // fit, expectUsage(FORM). `usage` is the rest of the form's line, e.g. "OBJECT true|false".
  void registerExpectation(std::string form, std::string usage, Handler handler);
  // "usage: expect FORM USAGE"; for a form that does not exist, the usage of `expect`.
  CommandResult expectUsage(std::string_view form) const;

  // Sounds started since the last `sounds` or sound check, and engine log lines written since
  // the last `log` or log check; each moves its cursor to now.
  std::vector<eng::PlayRecord> takeSounds();
  std::vector<eng::LogLine> takeLog();

  // Runs one line and returns its transcript line, "[    time] command -> result"; empty for
  // a blank or comment-only line.
  std::string execute(std::string_view line);
  // Runs one parsed command without formatting it.
  CommandResult run(std::span<const std::string> words);
  // "[   1.250]": the game time in fixed precision.
  std::string timestamp() const;
  // "[   1.250] words -> text", with "error: " or "FAILED: " before the text as its status says.
  std::string format(std::string_view command, const CommandResult& r) const;

  // Steps one frame at the fixed rate, unless the time limit has been reached; then it only
  // notes that a frame was refused (limitReached()). The limit bounds both clocks below, so a
  // run ends at any time scale.
  bool stepFrame();
  // Seconds run so far: game time, or unscaled time for frames stepped at time scale 0.
  double runClock() const { return runClock_; }
  // Unscaled seconds stepped so far.
  double realClock() const { return realClock_; }
  bool limitReached() const { return limitReached_; }
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }
  std::uint64_t framesStepped() const { return frames_; }

  int checks() const { return checks_; }
  int failedChecks() const { return failed_; }
  int errors() const { return errors_; }

  // The `log` command reports engine log lines from this cursor on.
  void setLogCursor(std::size_t cursor) { logCursor_ = cursor; }

  // An object by name: the first active one, else the first created (inactive ones too). A
  // name holding '/' may be a path from a root object down through children by name,
  // "Missions/Levels 2/Bomb HUD/time" (inactive ones too; the first match in creation and
  // child order); when no root fits, the path may start at any object of the first segment's
  // name (active ones first). Only when no path fits is the whole text taken as a name.
  eng::GameObject* findObject(std::string_view name) const;

 private:
  struct Command {
    std::string usage;
    Handler handler;
  };
  struct Expectation {
    std::string form;
    std::string usage;
    Handler handler;
  };
  void registerBuiltins();
  CommandResult expect(Args args);

  eng::Engine& engine_;
  Options options_;
  std::map<std::string, Command, std::less<>> commands_;
  std::vector<Expectation> expectations_;  // in the order `expect`'s usage lists them
  double runClock_ = 0;
  double realClock_ = 0;
  std::uint64_t frames_ = 0;
  bool limitReached_ = false;
  bool quit_ = false;
  int checks_ = 0, failed_ = 0, errors_ = 0;
  std::size_t logCursor_ = 0;
  std::size_t soundCursor_ = 0;
};

}  // namespace app
