#pragma once
// The engine console: information, warning and error lines. Lines go to stderr (unless muted)
// and into a bounded history that tests and the developer console read back.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Whether lines are echoed to stderr (the headless runner's --quiet turns this off).
void setEcho(bool echo);
bool echo();
// The least level echoed to stderr while echo is on (a windowed run keeps information lines
// off the terminal).
void setEchoLevel(LogLevel least);
LogLevel echoLevel();

// Appends every line, whatever the echo, to a file; an empty path closes it. False when the
// file cannot be opened (lines then go only where they went before).
bool setFile(const std::string& path);

// Total lines written since the process started; a reader keeps its own cursor.
std::size_t lineCount();
// Lines written since `cursor` (as far as the history still holds them); moves the cursor.
std::vector<LogLine> linesSince(std::size_t& cursor);
}  // namespace log

// Captures every line written while it lives; tests assert on what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  bool containsWarning(std::string_view fragment) const;
  std::size_t count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  LogCapture* previous_;
};

}  // namespace eng
