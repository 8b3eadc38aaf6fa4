#pragma once
// The developer console over the game: the backquote key opens and closes it; a line typed
// and entered runs in the same command language as --script, its transcript line is shown,
// and up and down walk the history. While it is open the keyboard belongs to it.
#include <deque>
#include <string>
#include <vector>

namespace eng {

class ConsoleOverlay {
 public:
  static constexpr std::size_t kMaxLines = 200;
  static constexpr std::size_t kMaxHistory = 100;

  bool isOpen() const { return open_; }
  void setOpen(bool open);
  void toggle() { setOpen(!open_); }

  // Draws the console (inside an ImGui frame). A line entered this frame is moved to
  // `entered`, for the window to run once the frame is done.
  void draw(float width, float height, std::string& entered);
  // Return was pressed: the line is entered at the next draw. The window reports the key
  // itself, and keeps it from the UI library, because the library samples key states once per
  // frame: a tap whose press and release arrive in the same frame would never be seen down.
  void enterPressed() { enterPending_ = open_; }
  void addLine(std::string line);
  const std::deque<std::string>& lines() const { return lines_; }

  // History: the entered lines, oldest first.
  const std::vector<std::string>& history() const { return history_; }
  void remember(const std::string& line);
  // The line `steps` back (-1 older, +1 newer) from the current place; empty past the newest.
  std::string browse(int direction);

 private:
  bool open_ = false;
  bool focus_ = false;
  bool scrollDown_ = false;
  bool enterPending_ = false;
  bool entered_ = false;
  std::string enteredLine_;
  std::deque<std::string> lines_;
  std::vector<std::string> history_;
  int historyPos_ = -1;  // -1: not browsing
  char input_[512] = {};
};

}  // namespace eng
