/*
 * Delivers each console line to stderr, an optional file, a bounded history and the live
 * LogCapture objects. The level helpers all go through write, which works on one shared state
 * object. Readers poll linesSince with their own cursor, while captures link themselves into a
 * list that write walks.
 */
#include "platform/base/log.h"

#include <cstdio>
#include <deque>

namespace eng {
namespace {
constexpr std::size_t kHistory = 4096;

struct LogState {
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
  std::FILE* file = nullptr;
  std::size_t total = 0;
  std::deque<LogLine> history;
  LogCapture* capture = nullptr;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
LogState& state() {
  static LogState s;
  return s;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

namespace log {
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

void write(LogLevel level, std::string_view text) {
  LogState& s = state();
  // Relies on the enum order Info, Warning, Error. A string_view need not end in a null, so its
  // length is passed as the precision.
  if (s.echo && level >= s.echoLevel)
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
  if (s.file) {
    std::fprintf(s.file, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    std::fflush(s.file);  // a crash keeps what led to it
  }
  s.history.push_back({level, std::string(text)});
  // total keeps counting when old lines drop out; linesSince needs that difference.
  if (s.history.size() > kHistory) s.history.pop_front();
  ++s.total;
  for (LogCapture* c = s.capture; c; c = c->previous_) c->lines_.push_back({level, std::string(text)});
}

void setEcho(bool e) { state().echo = e; }
bool echo() { return state().echo; }
void setEchoLevel(LogLevel least) { state().echoLevel = least; }
LogLevel echoLevel() { return state().echoLevel; }

// Closes the previous file before opening, so a failed open leaves none; "w" empties an existing
// file.
bool setFile(const std::string& path) {
  LogState& s = state();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}
std::size_t lineCount() { return state().total; }

std::vector<LogLine> linesSince(std::size_t& cursor) {
  LogState& s = state();
  std::vector<LogLine> out;
  // Number of the oldest line held: after 5000 lines with 4096 kept, 904. A cursor at 100 skips
  // ahead to 904.
  const std::size_t first = s.total - s.history.size();
  if (cursor < first) cursor = first;
  for (std::size_t i = cursor; i < s.total; ++i) out.push_back(s.history[i - first]);
  cursor = s.total;
  return out;
}
}  // namespace log

LogCapture::LogCapture() : previous_(state().capture) { state().capture = this; }
LogCapture::~LogCapture() {
  // Captures nest like a stack; unlink this one wherever it sits.
  LogCapture** link = &state().capture;
  while (*link && *link != this) link = &(*link)->previous_;
  // link is the list head or a newer capture's previous_, so one store serves both.
  if (*link) *link = previous_;
}

bool LogCapture::contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}
// Errors match too; only Info lines are passed over.
bool LogCapture::containsWarning(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.level != LogLevel::Info && l.text.find(fragment) != std::string::npos) return true;
  return false;
}
std::size_t LogCapture::count(LogLevel level) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace eng
