/*
 * Turns text lines into commands, runs them against the engine and gives back transcript text.
 * execute splits a line with parseLine, run looks up the first word and calls its handler with the
 * rest, and format joins the time, the command and the result. The built-in commands that pass
 * time do it through stepFrame, which also enforces the run's time limit. `expect` is a command
 * with its own table of checks, tried in order of registration. run tallies checks, failures and
 * errors by the status a handler returns.
 */
#include "app/console.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/ai_command.h"
#include "app/cheats.h"
#include "app/console_checks.h"
#include "app/text.h"
#include "app/widget_command.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace app {

// --- words -----------------------------------------------------------------------------------

ParsedLine parseLine(std::string_view line) {
  // Splits one line into words in a single pass. Quotes may open in the middle of a word and do
  // not end it: a"b c"d is the one word ab cd.
  ParsedLine r;
  std::string word;
  // inWord is kept apart from the word's text so that "" counts as a word, though an empty one.
  bool inWord = false, inQuote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (inQuote) {
      // At the end of the line the look-ahead is a zero character, which matches no escape, so a
      // final backslash is taken literally.
      const char next = i + 1 < line.size() ? line[i + 1] : '\0';
      // Inside quotes a backslash escapes a quote, a backslash, n or t. Before anything else it
      // falls through to the last branch and stays in the word, so "a\b" keeps its backslash.
      if (ch == '\\' && (next == '"' || next == '\\')) {
        word += next;
        ++i;
      } else if (ch == '\\' && (next == 'n' || next == 't')) {
        word += next == 'n' ? '\n' : '\t';
        ++i;
      } else if (ch == '"') {
        inQuote = false;
      } else {
        word += ch;
      }
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (inWord) r.words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word
      // starts.
      word.clear();
      inWord = false;
    } else if (ch == '#') {
      // Outside quotes a # ends the line even in the middle of a word: wait 1#x gives wait and 1.
      // The word begun before it is still added after the loop.
      break;
    } else if (ch == '"') {
      inQuote = true;
      inWord = true;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inQuote) {
    // The words are dropped so that a half-read line cannot run as a command.
    r.words.clear();
    r.error = "unterminated quote";
    return r;
  }
  if (inWord) r.words.push_back(std::move(word));
  return r;
}

namespace {
// Writes a word in quotes with the escapes parseLine undoes. Used directly where the quotes should
// show even around a plain word, as for displayed text.
std::string quoteAlways(std::string_view word) {
  std::string out = "\"";
  // Escaped so that a multi-line label still gives one transcript line, and reads back.
  for (char ch : word) {
    if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
  }
  return out + "\"";
}
}  // namespace

std::string quoteWord(std::string_view word) {
  // Quotes are needed for the characters parseLine gives a meaning outside quotes, and for an
  // empty word, which would vanish without them. A backslash alone needs none, because outside
  // quotes it is an ordinary character.
  const bool plain = !word.empty() && word.find_first_of(" \t\r\n#\"") == std::string_view::npos;
  return plain ? std::string(word) : quoteAlways(word);
}

std::string joinWords(std::span<const std::string> words) {
  std::string out;
  for (const auto& w : words) {
    // An empty first word is no problem for this test: quoteWord turns it into two quote
    // characters, so out is not empty after it.
    if (!out.empty()) out += ' ';
    out += quoteWord(w);
  }
  return out;
}

std::string soundText(const eng::PlayRecord& play) { return quoteWord(play.clip) + " on " + quoteWord(play.object); }

std::string logLineText(const eng::LogLine& line) {
  std::string text = line.level == eng::LogLevel::Warning ? "warning: " : line.level == eng::LogLevel::Error ? "error: " : "";
  for (char ch : line.text) {
    if (ch == '\n') text += "\\n";  // one transcript line per command
    else text += ch;
  }
  return text;
}

// --- the console -----------------------------------------------------------------------------

Console::Console(eng::Engine& engine) : Console(engine, Options{}) {}

// The log position starts at the present line count, so lines logged before the console existed
// are not reported. The built-ins go in first; a later registration under the same name would
// replace one of them.
Console::Console(eng::Engine& engine, Options options)
    : engine_(engine), options_(options), logCursor_(eng::log::lineCount()) {
  // Written as a negation so that NaN is replaced too, along with zero and negative steps.
  if (!(options_.frameDt > 0)) options_.frameDt = 1.0f / 60.0f;
  registerBuiltins();
  registerCheats(*this);
  registerAiCommand(*this);
  registerConsoleChecks(*this);
  registerWidgetCommand(*this, [] { return std::pair{kDefaultViewWidth, kDefaultViewHeight}; });
}

// Adds a command, or replaces the one of that name. An empty name or an empty handler is refused
// with a log warning and leaves the table as it was, so run can call a handler it finds without
// testing it.
void Console::registerCommand(std::string name, std::string usage, Handler handler) {
  if (name.empty() || !handler) {
    eng::log::warning("console: a command needs a name and a handler");
    return;
  }
  commands_[std::move(name)] = Command{std::move(usage), std::move(handler)};
}

bool Console::hasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

std::vector<std::string> Console::commandNames() const {
  std::vector<std::string> names;
  for (const auto& [name, cmd] : commands_) names.push_back(name);
  return names;
}

// Builds the error a handler returns for wrong arguments from the text given at registration. An
// unknown name gives just "usage: NAME".
CommandResult Console::usage(std::string_view name) const {
  auto it = commands_.find(name);
  std::string text = "usage: " + std::string(name);
  if (it != commands_.end() && !it->second.usage.empty()) text += " " + it->second.usage;
  return CommandResult::error(std::move(text));
}

void Console::registerExpectation(std::string form, std::string usage, Handler handler) {
  if (form.empty() || !handler) {
    eng::log::warning("console: a check needs a form and a handler");
    return;
  }
  auto same = [&](const Expectation& x) { return x.form == form; };
  // A known form is replaced in place and so keeps its rank; expect takes the first form that
  // matches, so the order matters.
  if (auto it = std::find_if(expectations_.begin(), expectations_.end(), same); it != expectations_.end()) {
    it->usage = std::move(usage);
    it->handler = std::move(handler);
  } else {
    expectations_.push_back({std::move(form), std::move(usage), std::move(handler)});
  }
  // The usage text of `expect` is rebuilt from all forms on each registration, as in "scene NAME |
  // key NAME VALUE". It needs the `expect` command to be in the table already; otherwise the text
  // is dropped until the next registration.
  std::string all;
  for (const Expectation& x : expectations_) all += (all.empty() ? "" : " | ") + x.form + (x.usage.empty() ? "" : " " + x.usage);
  if (auto it = commands_.find("expect"); it != commands_.end()) it->second.usage = std::move(all);
}

CommandResult Console::expectUsage(std::string_view form) const {
  for (const Expectation& x : expectations_)
    if (x.form == form) return CommandResult::error("usage: expect " + x.form + (x.usage.empty() ? "" : " " + x.usage));
  // An unregistered form falls back to the list of all forms.
  return usage("expect");
}

// A form may be more than one word ("no sound"): it matches the arguments' first words.
CommandResult Console::expect(Args a) {
  for (const Expectation& x : expectations_) {
    // One more than the number of spaces: "scene" takes 1 word, "no sound" takes 2.
    const std::size_t words = 1 + static_cast<std::size_t>(std::count(x.form.begin(), x.form.end(), ' '));
    // The size test must come first, since first(words) on a shorter span is undefined. joinWords
    // quotes an argument that contains a space, so one quoted argument is not mistaken for two
    // words of a form.
    if (a.size() < words || joinWords(a.first(words)) != x.form) continue;
    Handler handler = x.handler;  // copied: a handler may replace its own form
    // The handler sees only what follows the form: expect key A 5 passes A and 5.
    return handler(*this, a.subspan(words));
  }
  return usage("expect");
}

std::vector<eng::PlayRecord> Console::takeSounds() {
  // The read position belongs to the console, so `sounds` and other callers of takeSounds share
  // it.
  return engine_.ensureModule<eng::AudioSystem>().playsSince(soundCursor_);
}

std::vector<eng::LogLine> Console::takeLog() { return eng::log::linesSince(logCursor_); }

// Runs one command already split into words and counts its outcome. An empty list and an unknown
// name become errors here and are counted like those a handler returns.
CommandResult Console::run(std::span<const std::string> words) {
  CommandResult r;
  if (words.empty()) {
    r = CommandResult::error("empty command");
  } else if (auto it = commands_.find(words.front()); it == commands_.end()) {
    r = CommandResult::error("unknown command " + quoteWord(words.front()) + " (help lists them)");
  } else {
    // Copied: a handler may replace its own command.
    Handler handler = it->second.handler;
    r = handler(*this, words.subspan(1));
  }
  // A failed check counts as a check and a failure but not as an error. An `expect` with wrong
  // arguments is an error and not a check, so it does not raise the number of checks made.
  switch (r.status) {
    case Status::Ok: break;
    case Status::Passed: ++checks_; break;
    case Status::Failed: ++checks_; ++failed_; break;
    case Status::Error: ++errors_; break;
  }
  return r;
}

// Runs one line and returns its transcript text, empty for a blank line or a comment.
std::string Console::execute(std::string_view line) {
  ParsedLine parsed = parseLine(line);
  if (!parsed.error.empty()) {
    // A line that does not parse never reaches run, so its error is counted here.
    ++errors_;
    // With no words to join, the raw line is echoed; its line ending is cut off so that the reply
    // stays on one line.
    std::string_view shown = line;
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.remove_suffix(1);
    return format(shown, CommandResult::error(parsed.error));
  }
  if (parsed.words.empty()) return {};
  // The time is read in format, after the command has run, so a wait is stamped with the moment it
  // ended.
  CommandResult r = run(parsed.words);
  // The echo is rebuilt from the words: extra blanks and comments are gone, and the quoting is
  // normalised.
  return format(joinWords(parsed.words), r);
}

std::string Console::timestamp() const {
  char buf[48];
  // Padded on the left to eight characters so that the columns line up; a longer time widens the
  // field.
  std::snprintf(buf, sizeof buf, "[%8s]", fixed(engine_.time().time).c_str());
  return buf;
}

std::string Console::format(std::string_view command, const CommandResult& r) const {
  std::string out = timestamp();
  out += ' ';
  out += command;
  out += " -> ";
  // Errors and failed checks get a prefix; ok and passed results show their text as it is.
  if (r.status == Status::Error) out += "error: ";
  if (r.status == Status::Failed) out += "FAILED: ";
  out += r.text;
  return out;
}

// Advances the engine by one frame, or returns false and steps nothing once the limit is reached.
// Callers that loop must stop on false.
bool Console::stepFrame() {
  // The small margin absorbs rounding in the summed frame times. With a limit of 1 s and steps of
  // 1/60 s, a sum just short of 1 after 60 frames would otherwise let a 61st run.
  const double limit = options_.maxSeconds - 1e-6;
  // Either clock can end the run: at a high time scale the game clock gets there first, in slow
  // motion the real one does.
  if (runClock_ >= limit || realClock_ >= limit) {
    limitReached_ = true;
    return false;
  }
  engine_.step(options_.frameDt);
  const eng::Time& t = engine_.time();
  // While the time scale is 0 game time stands still, so this clock counts real time instead.
  runClock_ += t.timeScale > 0 ? t.deltaTime : t.unscaledDeltaTime;
  realClock_ += t.unscaledDeltaTime;
  ++frames_;
  return true;
}

namespace {

// The first object of the chain below `from` named by the segments of `rest`, depth first in
// child order, so that a branch without the rest of the path does not hide a later one that has it.
eng::GameObject* descend(eng::Transform& from, std::string_view rest) {
  // No segments left means the whole path has matched. A trailing slash ends up here too: for "B/"
  // the part after B is empty.
  if (rest.empty()) return &from.gameObject();
  const std::size_t cut = rest.find('/');
  const std::string_view segment = rest.substr(0, cut);
  const std::string_view after = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  // An empty segment, as in A//B, matches nothing.
  if (segment.empty()) return nullptr;
  // A child whose name fits but whose subtree lacks the rest gives null, and the loop goes on to
  // the next sibling.
  for (eng::Transform* child : from.children())
    if (child->gameObject().name() == segment)
      if (eng::GameObject* found = descend(*child, after)) return found;
  return nullptr;
}

eng::GameObject* byBareName(const eng::Engine& e, std::string_view name, const std::vector<eng::GameObject*>& all) {
  // The engine's own lookup has the first say; the scan of the full list below catches objects it
  // does not return, in list order.
  if (eng::GameObject* o = e.find(name)) return o;
  for (eng::GameObject* o : all)
    if (o->name() == name) return o;
  return nullptr;
}

}  // namespace

// Finds an object by name or by a slash path such as Canvas/Panel/Title. The path may start at any
// object, not just at a root. Returns null when nothing matches.
eng::GameObject* Console::findObject(std::string_view name) const {
  std::vector<eng::GameObject*> all;
  const std::size_t cut = name.find('/');
  if (cut != std::string_view::npos) {
    const std::string_view first = name.substr(0, cut);
    const std::string_view rest = name.substr(cut + 1);
    engine_.allObjects(all);
    if (!first.empty() && !rest.empty()) {
      // From a root object of that name; failing that, from any object of that name, the
      // active ones first; each in creation order.
      for (int pass = 0; pass < 3; ++pass)
        for (eng::GameObject* o : all) {
          const bool root = !o->transform().parent();
          // Pass 0 takes the roots, pass 1 the active objects that have a parent, pass 2 the
          // inactive ones with a parent. Each object is wanted in exactly one pass for a given
          // state.
          const bool wanted = pass == 0 ? root : !root && o->activeInHierarchy() == (pass == 1);
          if (wanted && o->name() == first)
            if (eng::GameObject* found = descend(o->transform(), rest)) return found;
        }
    }
    // A path that leads nowhere is tried once more as a plain name, since an object's name may
    // itself contain a slash.
    return byBareName(engine_, name, all);
  }
  if (eng::GameObject* o = engine_.find(name)) return o;
  engine_.allObjects(all);
  return byBareName(engine_, name, all);
}

// --- built-in commands -----------------------------------------------------------------------

namespace {

using Args = Console::Args;

// A number as briefly as it reads back: 1, 0.5, 1e+30.
std::string shortNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string sceneList(const eng::Engine& e) {
  std::string out;
  for (const auto& n : e.sceneNames()) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

CommandResult noObject(std::string_view cmd, std::string_view name) {
  return CommandResult::error(std::string(cmd) + ": no object " + quoteWord(name));
}

// A stored setting together with its kind; `i` holds the value for Int and `s` for String, and a
// fresh one means the key is missing.
struct KeyValue {
  enum Kind { Missing, Int, String } kind = Missing;
  int i = 0;
  std::string s;
  std::string shown() const {
    switch (kind) {
      case Missing: return "(not set)";
      case Int: return std::to_string(i);
      // Strings are quoted so that the string "5" and the integer 5 look different in the
      // transcript.
      case String: return quoteAlways(s);
    }
    return {};
  }
};

// A key holding a string reads as the default through getInt, so two different defaults tell
// an integer key from a string key.
KeyValue readKey(const eng::SettingsStore& store, std::string_view key) {
  KeyValue v;
  // Asked first, because a missing key would also give back both defaults and look like a string.
  if (!store.hasKey(key)) return v;
  // A stored 7 reads as 7 both times, while a string reads as INT_MIN and then INT_MAX. A stored
  // INT_MIN is still recognised, since the second read returns it as well.
  const int lo = store.getInt(key, INT_MIN), hi = store.getInt(key, INT_MAX);
  if (lo == hi) {
    v.kind = KeyValue::Int;
    v.i = lo;
  } else {
    v.kind = KeyValue::String;
    v.s = store.getString(key);
  }
  return v;
}

// Steps frames while `more()` holds; the result says how many ran and whether the limit cut in.
template <class More>
CommandResult stepWhile(Console& c, More more) {
  std::uint64_t n = 0;
  // The condition is asked before each frame with the number already run, so a count or a wait of
  // zero steps nothing. Running into the limit is reported as ok, not as an error.
  while (more(n)) {
    if (!c.stepFrame()) return CommandResult::ok("stopped by the time limit after " + plural(n, "frame", "frames"));
    ++n;
  }
  return CommandResult::ok("ok, " + plural(n, "frame", "frames"));
}

}  // namespace

void Console::registerBuiltins() {
  // --- flow
  registerCommand("wait", "SECONDS", [](Console& c, Args a) {
    // A wrong number of arguments and an unreadable number both end as an empty optional, so one
    // test below covers the two.
    auto s = a.size() == 1 ? parseNumber(a[0]) : std::nullopt;
    if (!s || *s < 0) return c.usage("wait");
    // This must stay a reference to the engine's own clock: the condition below reads it again
    // after each frame.
    const eng::Time& t = c.engine().time();
    // Both start times are kept because the time scale may change during the wait, which switches
    // the clock being compared. The margin keeps rounding from costing an extra frame.
    const double game0 = t.time, real0 = t.unscaledTime, want = *s - 1e-6;
    // The same rule as Engine::runFor: at time scale 0 real time counts, so a wait never hangs.
    return stepWhile(c, [&](std::uint64_t) {
      return t.timeScale > 0 ? t.time - game0 < want : t.unscaledTime - real0 < want;
    });
  });
  registerCommand("frames", "N", [](Console& c, Args a) {
    auto n = a.size() == 1 ? parseInt(a[0]) : std::nullopt;
    if (!n || *n < 0) return c.usage("frames");
    const auto count = static_cast<std::uint64_t>(*n);
    return stepWhile(c, [count](std::uint64_t done) { return done < count; });
  });
  registerCommand("timescale", "X", [](Console& c, Args a) {
    auto x = a.size() == 1 ? parseNumber(a[0]) : std::nullopt;
    if (!x || *x < 0) return c.usage("timescale");
    // Compared before the conversion to float, which would turn 1e300 into infinity.
    if (*x > eng::Engine::kMaxTimeScale || !c.engine().setTimeScale(static_cast<float>(*x)))
      return CommandResult::error("refused: the time scale runs from 0 to 100, it stays " +
                                  shortNumber(c.engine().timeScale()));
    return CommandResult::ok();
  });
  registerCommand("load", "SCENE", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("load");
    if (!c.engine().hasScene(a[0]))
      return CommandResult::error("no scene " + quoteWord(a[0]) + " (scenes: " + sceneList(c.engine()) + ")");
    // The load is only requested here. Until the next frame `scene` still names the old scene and
    // adds the pending one in brackets.
    c.engine().loadScene(a[0]);
    return CommandResult::ok("ok, loads at the next frame");
  });
  registerCommand("quit", "", [](Console& c, Args a) {
    if (!a.empty()) return c.usage("quit");
    c.requestQuit();
    return CommandResult::ok();
  });

  // --- input
  auto button = [](const char* name, bool (*act)(eng::TouchInput&, const std::string&)) {
    // Makes the handler for press, hold and release, which differ only in the call they end with.
    // The captured name points at a string literal and act at a plain function, so both outlive
    // this method, as the stored handler needs.
    return [name, act](Console& c, Args a) {
      if (a.size() != 1) return c.usage(name);
      eng::TouchInput& in = c.engine().input();
      if (!in.hasButton(a[0])) return CommandResult::error("no button " + quoteWord(a[0]));
      return act(in, a[0]) ? CommandResult::ok() : CommandResult::error("refused by the input kit");
    };
  };
  registerCommand("press", "BUTTON", button("press", [](eng::TouchInput& in, const std::string& b) {
    return in.pressButton(b);
  }));
  registerCommand("hold", "BUTTON", button("hold", [](eng::TouchInput& in, const std::string& b) {
    return in.setButton(b, true);
  }));
  registerCommand("release", "BUTTON", button("release", [](eng::TouchInput& in, const std::string& b) {
    return in.setButton(b, false);
  }));
  registerCommand("axis", "NAME VALUE", [](Console& c, Args a) {
    auto v = a.size() == 2 ? parseNumber(a[1]) : std::nullopt;
    if (!v) return c.usage("axis");
    eng::TouchInput& in = c.engine().input();
    if (!in.hasAxis(a[0])) return CommandResult::error("no axis " + quoteWord(a[0]));
    return in.setAxis(a[0], static_cast<float>(*v)) ? CommandResult::ok()
                                                      : CommandResult::error("refused by the input kit");
  });
  registerCommand("click", "OBJECT", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("click");
    // Stays NotFound when a path leads to no object, so paths and plain names share the reply
    // below.
    eng::ClickResult r = eng::ClickResult::NotFound;
    if (a[0].find('/') == std::string::npos) {
      r = eng::clickButton(c.engine(), a[0]);
    } else if (eng::GameObject* o = c.findObject(a[0])) {
      r = eng::clickButton(*o);
    }
    switch (r) {
      case eng::ClickResult::Clicked: return CommandResult::ok();
      case eng::ClickResult::NotFound: return noObject("click", a[0]);
      case eng::ClickResult::NoButton: return CommandResult::error(quoteWord(a[0]) + " has no button");
      case eng::ClickResult::Inactive:
      case eng::ClickResult::NotInteractable:
        break;
    }
    // The inactive and not interactable cases arrive here and are worded by eng::describe.
    return CommandResult::error(quoteWord(a[0]) + " is " + eng::describe(r));
  });

  // --- state
  registerCommand("scene", "", [](Console& c, Args a) {
    if (!a.empty()) return c.usage("scene");
    const eng::Engine& e = c.engine();
    std::string text = e.sceneName().empty() ? "(none)" : quoteWord(e.sceneName());
    if (!e.pendingScene().empty()) text += " (" + quoteWord(e.pendingScene()) + " loads at the next frame)";
    return CommandResult::ok(std::move(text));
  });
  registerCommand("key", "NAME", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("key");
    return CommandResult::ok(readKey(c.engine().settings(), a[0]).shown());
  });
  registerCommand("setkey", "NAME VALUE", [](Console& c, Args a) {
    if (a.size() != 2 || a[0].empty()) return c.usage("setkey");
    eng::SettingsStore& store = c.engine().settings();
    // The value's form picks the kind: 5 is stored as an integer, abc as a string. Quotes do not
    // change that, because parseLine has removed them by now, so "5" is an integer too.
    const auto i = parseInt(a[1]);
    const eng::WriteResult r = i ? store.setInt(a[0], *i) : store.setString(a[0], a[1]);
    const char* kind = i ? "integer" : "string";
    // A write waiting for the lock counts as ok, while one kept for the session only is an error,
    // because it will not be there in a later run.
    switch (r) {
      case eng::WriteResult::Saved:
      case eng::WriteResult::InMemory: return CommandResult::ok(std::string("ok, ") + kind);
      case eng::WriteResult::Waiting:
        return CommandResult::ok(std::string("ok, ") + kind + ", waiting: another program holds the file's lock");
      case eng::WriteResult::SessionOnly:
        return CommandResult::error(std::string("not saved: the ") + kind + " is kept for this session only");
      case eng::WriteResult::Refused: break;
    }
    return CommandResult::error("refused: the key or value is too long to store, nothing changed");
  });
  registerCommand("active", "OBJECT", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("active");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return noObject("active", a[0]);
    return CommandResult::ok(o->activeInHierarchy() ? "true" : "false");
  });
  registerCommand("text", "OBJECT", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("text");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return noObject("text", a[0]);
    const std::string* text = eng::displayedText(*o);
    // Null means that the object shows no text at all; an empty text is a valid answer and prints
    // as two quote characters.
    if (!text) return CommandResult::error(quoteWord(a[0]) + " has no text");
    return CommandResult::ok(quoteAlways(*text));
  });
  registerCommand("position", "OBJECT", [](Console& c, Args a) {
    if (a.size() != 1) return c.usage("position");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return noObject("position", a[0]);
    return CommandResult::ok(formatVec3(o->transform().position()));
  });
  registerCommand("sounds", "", [](Console& c, Args a) {
    if (!a.empty()) return c.usage("sounds");
    const auto plays = c.takeSounds();
    // An explicit "none" keeps the reply from ending in an empty space after the arrow.
    if (plays.empty()) return CommandResult::ok("none");
    std::string text;
    for (const auto& p : plays) text += (text.empty() ? "" : ", ") + soundText(p);
    return CommandResult::ok(std::move(text));
  });
  registerCommand("log", "", [](Console& c, Args a) {
    if (!a.empty()) return c.usage("log");
    const auto lines = c.takeLog();
    if (lines.empty()) return CommandResult::ok("none");
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : " | ") + logLineText(l);
    return CommandResult::ok(std::move(text));
  });

  // --- checks
  registerCommand("expect", "", [](Console& c, Args a) { return c.expect(a); });
  // The checks come after `expect` itself, since each registration writes the list of forms into
  // that command's usage.
  registerExpectation("scene", "NAME", [](Console& c, Args a) {
    if (a.size() != 1) return c.expectUsage("scene");
    const std::string& found = c.engine().sceneName();
    if (found == a[0]) return CommandResult::passed();
    return CommandResult::failed("expected scene " + quoteWord(a[0]) + ", found " + quoteWord(found));
  });
  registerExpectation("key", "NAME VALUE", [](Console& c, Args a) {
    if (a.size() != 2) return c.expectUsage("key");
    const KeyValue v = readKey(c.engine().settings(), a[0]);
    // Compared by the kind that is stored: an integer key as numbers, a string key character by
    // character. A missing key leaves this false, so the check fails whatever value was expected.
    bool same = false;
    if (v.kind == KeyValue::Int) {
      auto want = parseInt(a[1]);
      same = want && *want == v.i;
    } else if (v.kind == KeyValue::String) {
      same = v.s == a[1];
    }
    if (same) return CommandResult::passed();
    return CommandResult::failed("expected key " + quoteWord(a[0]) + " " + quoteWord(a[1]) + ", found " + v.shown());
  });
  registerExpectation("active", "OBJECT true|false", [](Console& c, Args a) {
    auto want = a.size() == 2 ? parseBool(a[1]) : std::nullopt;
    if (!want) return c.expectUsage("active");
    eng::GameObject* o = c.findObject(a[0]);
    // A missing object is a failed check rather than an error, and it fails for false as well: an
    // object that does not exist does not count as inactive.
    if (!o) return CommandResult::failed("expected " + quoteWord(a[0]) + " active " + a[1] + ", found no such object");
    if (o->activeInHierarchy() == *want) return CommandResult::passed();
    return CommandResult::failed("expected " + quoteWord(a[0]) + " active " + a[1] + ", found " +
                                 (o->activeInHierarchy() ? "true" : "false"));
  });
  registerExpectation("text", "OBJECT TEXT", [](Console& c, Args a) {
    if (a.size() != 2) return c.expectUsage("text");
    eng::GameObject* o = c.findObject(a[0]);
    // Null covers both a missing object and one without text; the message below tells them apart.
    const std::string* text = o ? eng::displayedText(*o) : nullptr;
    if (text && *text == a[1]) return CommandResult::passed();
    std::string found = !o ? "no such object" : !text ? "no text on it" : quoteAlways(*text);
    return CommandResult::failed("expected " + quoteWord(a[0]) + " text " + quoteAlways(a[1]) + ", found " + found);
  });

  registerCommand("help", "", [](Console& c, Args) {
    std::string text;
    // Reads the live table, so commands registered after the built-ins are listed too.
    for (const auto& [name, cmd] : c.commands_) {
      if (!text.empty()) text += ", ";
      text += name;
    }
    return CommandResult::ok(std::move(text));
  });
}

}  // namespace app
