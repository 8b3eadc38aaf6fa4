/*
 * Checks the recorder at three levels: string escaping, the in-memory event list and the
 * JSON-lines file behind it. Each progression() call adds to events(), and once openFile() has
 * succeeded it also writes one line to disk. The file tests share a fixture that gives each test
 * its own directory and mutes log echo while it runs. They read the file back from disk, so they
 * also pin down when lines are flushed and how a second session continues an existing file.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

// std::getline drops the newline, so an unterminated last line comes back like a finished one. A
// missing file yields an empty list.
std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AnalyticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name plus process id keep parallel test processes out of each other's directories.
    dir_ = fs::path(::testing::TempDir()) /
           ("breachline-analytics-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    log::setEcho(false);
  }
  void TearDown() override {
    log::setEcho(true);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST(AnalyticsJson, EscapesStringsAndKeepsValidUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Mission0", "Mission0"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"line\nbreak\ttab\r", "line\\u000abreak\\u0009tab\\u000d"},
      {std::string("\x01\x1f\x7f\0", 4), "\\u0001\\u001f\\u007f\\u0000"},
      {"/slash stays", "/slash stays"},
      {"Défense 日本 🎯", "Défense 日本 🎯"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xE6\x97", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Analytics::jsonEscape(c.in), c.out);
  }
}

TEST(AnalyticsMemory, RecordsEventsEvenBeforeInitialising) {
  Analytics analytics;
  analytics.progression(ProgressionStatus::Start, "Mission0");
  EXPECT_FALSE(analytics.initialized());
  analytics.initialize();
  EXPECT_TRUE(analytics.initialized());
  analytics.progression(ProgressionStatus::Complete, "Mission0", 1200);
  ASSERT_EQ(analytics.events().size(), 2u);
  EXPECT_EQ(analytics.events()[0].status, ProgressionStatus::Start);
  EXPECT_EQ(analytics.events()[0].score, 0);
  EXPECT_EQ(analytics.events()[1].status, ProgressionStatus::Complete);
  EXPECT_EQ(analytics.events()[1].name, "Mission0");
  EXPECT_EQ(analytics.events()[1].score, 1200);
  EXPECT_FALSE(analytics.hasFile());
}

TEST_F(AnalyticsFileTest, WritesOneFlushedJsonLinePerEventAndAppends) {
  const fs::path file = dir_ / "data" / Analytics::kFileName;
  {
    Analytics analytics;
    ASSERT_TRUE(analytics.openFile(file));
    analytics.initialize();
    analytics.progression(ProgressionStatus::Start, "Mission0");
    analytics.progression(ProgressionStatus::Fail, "The \"Yard\"", -5);
    // Read while the sink is still open: each line is on disk as soon as it is sent.
    EXPECT_EQ(readLines(file), (std::vector<std::string>{
                                   R"({"event":"progression","status":"start","name":"Mission0","score":0,"seq":1})",
                                   R"({"event":"progression","status":"fail","name":"The \"Yard\"","score":-5,"seq":2})",
                               }));
    analytics.progression(ProgressionStatus::Complete, "Défense\n", 2147483647);
    EXPECT_EQ(analytics.events().size(), 3u);
  }
  // A line cut off by a crash does not swallow the next session's first event.
  { std::ofstream(file, std::ios::app | std::ios::binary) << "{\"event\":\"progr"; }
  // A new object numbers its events from 1 again, although the file goes on growing.
  Analytics next;
  ASSERT_TRUE(next.openFile(file));
  next.progression(ProgressionStatus::Start, "Deathmatch");
  const auto lines = readLines(file);
  // Three lines from the first session, the fragment, and the new event. Opening has to end the
  // fragment's line, or the last two would merge and only four would come back.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], R"({"event":"progression","status":"complete","name":"Défense\u000a","score":2147483647,"seq":3})");
  EXPECT_EQ(lines[3], "{\"event\":\"progr");
  EXPECT_EQ(lines[4], R"({"event":"progression","status":"start","name":"Deathmatch","score":0,"seq":1})");
}

TEST_F(AnalyticsFileTest, UnopenableFileWarnsAndKeepsTheMemoryRecord) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "blocker") << "x";  // a file where a directory is needed
  const fs::path file = dir_ / "blocker" / Analytics::kFileName;
  Analytics analytics;
  LogCapture logs;
  EXPECT_FALSE(analytics.openFile(file));
  EXPECT_TRUE(logs.containsWarning(file.string()));
  EXPECT_FALSE(analytics.hasFile());
  analytics.progression(ProgressionStatus::Complete, "Mission1", 3);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].name, "Mission1");
  // The later progression() adds no second warning: only the failed open is reported.
  EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace eng
