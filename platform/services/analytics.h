#pragma once
// Analytics progression events. Every event is kept in memory (tests read it back); with a file
// open each event is also appended as one JSON line and flushed at once, so a crash loses none.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class ProgressionStatus { Start, Complete, Fail };

struct ProgressionEvent {
  ProgressionStatus status = ProgressionStatus::Start;
  std::string name;
  int score = 0;
};

class Analytics {
 public:
  // File name of the event log inside the data directory.
  static constexpr const char* kFileName = "analytics.jsonl";

  Analytics() = default;
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Events sent before this are recorded too.
  void initialize() { initialized_ = true; }
  bool initialized() const { return initialized_; }

  void progression(ProgressionStatus status, std::string_view name, int score = 0);
  const std::vector<ProgressionEvent>& events() const { return events_; }

  // Appends to the file (parent directories are created); on failure logs a warning and keeps
  // recording in memory only.
  bool openFile(const std::filesystem::path& path);
  void closeFile();
  bool hasFile() const { return file_ != nullptr; }

  // {"event":"progression","status":...,"name":...,"score":N,"seq":N}, without the newline.
  static std::string jsonLine(const ProgressionEvent& event, std::uint64_t seq);
  // JSON string contents (no quotes); invalid UTF-8 becomes U+FFFD so every line stays valid.
  static std::string jsonEscape(std::string_view text);
  static const char* statusName(ProgressionStatus status);

 private:
  static void appendJsonLine(std::string& out, const ProgressionEvent& event, std::uint64_t seq);
  static void appendEscaped(std::string& out, std::string_view text);

  bool initialized_ = false;
  std::vector<ProgressionEvent> events_;
  std::FILE* file_ = nullptr;
  std::filesystem::path filePath_;
  std::string line_;  // reused for every line written
};

}  // namespace eng
