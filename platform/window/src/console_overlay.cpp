/*
 * Keeps the console's transcript and command history and draws both with Dear ImGui over the top
 * 45% of the window. A Return press is only a flag until the next draw(), which turns it into a
 * finished line, either in the text field's callback or, when that did not take it, from input_,
 * and hands it out through `entered`. The same callback answers the up and down keys through
 * browse(), which moves historyPos_ along history_.
 */
#include "platform/window/src/console_overlay.h"

#include <imgui.h>

#include <cstring>

namespace eng {

void ConsoleOverlay::setOpen(bool open) {
  // Focus is requested only on the change from closed to open, so a repeated setOpen(true) does
  // not ask again.
  if (open && !open_) focus_ = true;
  open_ = open;
  historyPos_ = -1;
}

void ConsoleOverlay::addLine(std::string line) {
  lines_.push_back(std::move(line));
  while (lines_.size() > kMaxLines) lines_.pop_front();
  scrollDown_ = true;
}

void ConsoleOverlay::remember(const std::string& line) {
  if (line.empty()) return;
  // Only a repeat of the newest entry is skipped: entering a, b, a keeps all three.
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  if (history_.size() > kMaxHistory) history_.erase(history_.begin());
  historyPos_ = -1;
}

// With three entries and no browsing under way, -1 gives index 2, then 1, then 0, and stays at 0.
// From index 2, +1 runs past the end, which resets historyPos_ to -1 and returns an empty string.
std::string ConsoleOverlay::browse(int direction) {
  if (history_.empty()) return {};
  const int n = static_cast<int>(history_.size());
  if (historyPos_ < 0) historyPos_ = direction < 0 ? n - 1 : -1;
  else historyPos_ += direction < 0 ? -1 : 1;
  if (historyPos_ < 0) historyPos_ = direction < 0 ? 0 : -1;
  if (historyPos_ >= n) historyPos_ = -1;
  return historyPos_ < 0 ? std::string() : history_[static_cast<std::size_t>(historyPos_)];
}

void ConsoleOverlay::draw(float width, float height, std::string& entered) {
  if (!open_) return;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height * 0.45f));
  ImGui::SetNextWindowBgAlpha(0.85f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("Console", nullptr, flags)) {
    const float inputHeight = ImGui::GetFrameHeightWithSpacing();
    // The negative height leaves one input row free below the transcript.
    ImGui::BeginChild("lines", ImVec2(0, -inputHeight), false);
    ImGui::PushTextWrapPos(0.0f);  // long transcript lines wrap at the window's edge
    for (const std::string& l : lines_) ImGui::TextUnformatted(l.c_str());
    ImGui::PopTextWrapPos();
    if (scrollDown_) ImGui::SetScrollHereY(1.0f);
    scrollDown_ = false;
    ImGui::EndChild();
    ImGui::PushItemWidth(-1);
    if (focus_) {
      ImGui::SetKeyboardFocusHere();
      focus_ = false;
    }
    auto callback = [](ImGuiInputTextCallbackData* data) -> int {
      auto* self = static_cast<ConsoleOverlay*>(data->UserData);
      if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        // Entered after this frame's typing is in: the UI's own copy of the text is emptied
        // here, which emptying our buffer would not do while the field is active.
        if (self->enterPending_) {
          self->enterPending_ = false;
          self->entered_ = true;
          self->enteredLine_.assign(data->Buf, static_cast<std::size_t>(data->BufTextLen));
          data->DeleteChars(0, data->BufTextLen);
        }
        return 0;
      }
      const std::string line = self->browse(data->EventKey == ImGuiKey_UpArrow ? -1 : 1);
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, line.c_str());
      return 0;
    };
    ImGui::InputText("##command", input_, sizeof input_,
                     ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackHistory, callback, this);
    if (enterPending_) {  // the field was not active: take the buffer as it stands
      enterPending_ = false;
      entered_ = true;
      enteredLine_ = input_;
      focus_ = true;
    }
    if (entered_) {
      entered_ = false;
      // `entered` is written only when a line was finished; otherwise the caller's string keeps
      // its value. An empty line is handed out too, though remember() drops it.
      entered = enteredLine_;
      remember(entered);
      input_[0] = '\0';
    }
    ImGui::PopItemWidth();
  }
  // ImGui wants End() after each Begin(), even one that returned false, so it stays outside the
  // if.
  ImGui::End();
}

}  // namespace eng
