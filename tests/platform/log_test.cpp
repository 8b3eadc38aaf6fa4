// The engine log's outlets: the terminal by level, the history, and the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/base/log.h"

namespace eng {
namespace {

// Reads the whole file in one go, newlines included, so a test can compare it with an exact
// string.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Log, AQuietTerminalShowsWarningsAndErrorsWhileTheFileAndHistoryKeepEveryLine) {
  // The process id in the name keeps test processes running side by side from writing to the same
  // file.
  const auto path = std::filesystem::temp_directory_path() / ("bl-log-" + std::to_string(::getpid()) + ".log");
  const bool echo = log::echo();
  log::setEcho(true);
  log::setEchoLevel(LogLevel::Warning);
  ASSERT_TRUE(log::setFile(path.string()));
  // The history may already hold lines from earlier tests, so only those added after this count
  // are checked.
  std::size_t cursor = log::lineCount();
  ::testing::internal::CaptureStderr();
  log::info("routine chatter");
  log::warning("a bad value");
  log::error("a broken file");
  // The capture ends before the expectations run, so their own failure messages cannot end up in
  // the compared text.
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  log::setFile("");
  log::setEchoLevel(LogLevel::Info);
  log::setEcho(echo);

  EXPECT_EQ(terminal, "warning: a bad value\nerror: a broken file\n");
  EXPECT_EQ(readAll(path), "routine chatter\nwarning: a bad value\nerror: a broken file\n");
  EXPECT_EQ(log::linesSince(cursor).size(), 3u) << "the console's log keeps every line";
  std::filesystem::remove(path);
}

TEST(Log, AFileThatCannotBeOpenedIsRefusedAndLinesStillGoToTheHistory) {
  EXPECT_FALSE(log::setFile("/nonexistent-dir/for/the/log.txt"));
  // Counted after the refused open, so a line logged about the refusal would not add to the one
  // expected below.
  std::size_t cursor = log::lineCount();
  log::setEcho(false);
  log::info("still kept");
  log::setEcho(true);
  ASSERT_EQ(log::linesSince(cursor).size(), 1u);
  EXPECT_TRUE(log::setFile(""));
}

}  // namespace
}  // namespace eng
