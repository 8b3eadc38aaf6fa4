#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           ("breachline-settings-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    file_ = dir_ / "nested" / "settings.sqlite3";
    log::setEcho(false);
  }
  void TearDown() override {
    log::setEcho(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path corruptCopy(int n) const {
    fs::path p = file_;
    p += ".corrupt-" + std::to_string(n);
    return p;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(SettingsStoreTest, MissingAndMismatchedKeysReadTheDefault) {
  SettingsStore store;
  EXPECT_FALSE(store.isPersistent());
  EXPECT_TRUE(store.path().empty());
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getInt("missing", 7), 7);
  EXPECT_EQ(store.getString("missing"), "");
  EXPECT_EQ(store.getString("missing", "fallback"), "fallback");
  EXPECT_FALSE(store.hasKey("missing"));

  store.setString("name", "Ace");
  store.setInt("level", 3);
  EXPECT_EQ(store.getInt("name", 5), 5);
  EXPECT_EQ(store.getString("level", "none"), "none");
  EXPECT_TRUE(store.hasKey("name"));
  EXPECT_EQ(store.kind("name"), SettingKind::String);
  EXPECT_EQ(store.kind("level"), SettingKind::Int);
  EXPECT_EQ(store.kind("missing"), SettingKind::Missing);

  // A key may change type; only the latest type reads back.
  store.setInt("name", 9);
  EXPECT_EQ(store.kind("name"), SettingKind::Int);
  EXPECT_EQ(store.getInt("name"), 9);
  EXPECT_EQ(store.getString("name", "gone"), "gone");

  store.deleteKey("level");
  EXPECT_FALSE(store.hasKey("level"));
  EXPECT_EQ(store.getInt("level", -1), -1);
  store.deleteAll();
  EXPECT_FALSE(store.hasKey("name"));
}

TEST_F(SettingsStoreTest, WritesAreCommittedAtOnceAndSurviveReopening) {
  {
    SettingsStore store(file_);  // creates the missing parent directories
    ASSERT_TRUE(store.isPersistent());
    EXPECT_EQ(store.path(), file_);
    store.setInt("max", INT_MAX);
    store.setInt("min", INT_MIN);
    store.setInt("overwritten", 1);
    store.setInt("overwritten", 2);
    store.setString("empty", "");
    store.setString("retyped", "text");
    store.setInt("retyped", 4);
    store.setString("deleted", "x");
    store.deleteKey("deleted");

    // A second connection sees every write while the first is still open: nothing waits in a
    // buffer for close.
    SettingsStore other(file_);
    EXPECT_EQ(other.getInt("max"), INT_MAX);
    EXPECT_EQ(other.getInt("overwritten"), 2);
    EXPECT_FALSE(other.hasKey("deleted"));
  }
  {
    SettingsStore store(file_);
    EXPECT_EQ(store.getInt("max"), INT_MAX);
    EXPECT_EQ(store.getInt("min"), INT_MIN);
    EXPECT_EQ(store.getInt("overwritten"), 2);
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("empty", "default"), "");
    EXPECT_EQ(store.getInt("empty", 8), 8);
    EXPECT_EQ(store.getInt("retyped"), 4);
    EXPECT_EQ(store.getString("retyped", "d"), "d");
    EXPECT_FALSE(store.hasKey("deleted"));
    store.deleteAll();
  }
  SettingsStore store(file_);
  EXPECT_FALSE(store.hasKey("max"));
  EXPECT_FALSE(store.hasKey("empty"));
}

// A grouped write lands whole or not at all. The second row is refused by a trigger put into
// the file by hand, standing in for the process dying between the two writes: one write after
// the other would leave the coins debited and the item not owned.
TEST_F(SettingsStoreTest, GroupedWritesLandTogetherOrNotAtAll) {
  {
    SettingsStore store(file_);
    store.setInt("coins", 1200);
    ASSERT_TRUE(store.setIntsTogether({{"coins", 400}, {"owned", 1}}));
    SettingsStore other(file_);
    EXPECT_EQ(other.getInt("coins"), 400);
    EXPECT_EQ(other.getInt("owned"), 1);
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'second' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  {
    SettingsStore store(file_);
    LogCapture logs;
    EXPECT_FALSE(store.setIntsTogether({{"coins", 0}, {"second", 1}}));
    EXPECT_TRUE(logs.contains("could not save"));
    // The session goes on with the change; the file never saw half of it.
    EXPECT_EQ(store.getInt("coins"), 0);
    EXPECT_EQ(store.getInt("second"), 1);
    SettingsStore other(file_);
    EXPECT_EQ(other.getInt("coins"), 400);
    EXPECT_FALSE(other.hasKey("second"));
    // The store still writes after the refused group.
    store.setInt("later", 3);
    EXPECT_EQ(SettingsStore(file_).getInt("later"), 3);
  }
  SettingsStore memory;
  EXPECT_TRUE(memory.setIntsTogether({{"a", 1}, {"b", 2}}));
  EXPECT_EQ(memory.getInt("a") + memory.getInt("b"), 3);
}

TEST_F(SettingsStoreTest, AwkwardKeysAndValuesRoundTrip) {
  const std::vector<std::string> texts = {
      "it's",
      "\"quoted\"",
      "'); DROP TABLE settings; --",
      "x' OR '1'='1",
      "%_* like wildcards",
      "key with spaces",
      "日本語のキー",
      "é",
      "",
      "a",
      std::string("a\0b", 3),  // must not collide with "a"
  };
  {
    SettingsStore store(file_);
    ASSERT_TRUE(store.isPersistent());
    for (const auto& t : texts) store.setString(t, "value of " + t);
  }
  SettingsStore store(file_);
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(store.getString(t), "value of " + t);
  }
  store.deleteKey("'); DROP TABLE settings; --");
  EXPECT_FALSE(store.hasKey("'); DROP TABLE settings; --"));
  EXPECT_TRUE(store.hasKey("it's"));
}

TEST_F(SettingsStoreTest, CorruptFilesAreMovedAsideWithoutOverwritingEarlierOnes) {
  const std::string garbage[] = {std::string(4096, '\x5a'), "this is not a database, just text\n"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    writeBytes(file_, garbage[round]);
    LogCapture logs;
    SettingsStore store(file_);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(logs.containsWarning(file_.string() + " "));
    EXPECT_TRUE(logs.containsWarning(corruptCopy(round + 1).string()));
    store.setInt("after", round);
  }
  EXPECT_EQ(readBytes(corruptCopy(1)), garbage[0]);
  EXPECT_EQ(readBytes(corruptCopy(2)), garbage[1]);

  // The fresh store is a proper one: it reopens without complaint and keeps its values.
  LogCapture logs;
  SettingsStore store(file_);
  EXPECT_EQ(logs.count(LogLevel::Warning) + logs.count(LogLevel::Error), 0u);
  EXPECT_EQ(store.getInt("after", -1), 1);
}

TEST_F(SettingsStoreTest, ForeignDatabaseLayoutCountsAsCorrupt) {
  fs::create_directories(file_.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings(id INTEGER, blob BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  LogCapture logs;
  SettingsStore store(file_);
  EXPECT_TRUE(store.isPersistent());
  EXPECT_TRUE(logs.containsWarning(corruptCopy(1).string()));
  store.setString("k", "v");
  EXPECT_EQ(SettingsStore(file_).getString("k"), "v");
}

TEST_F(SettingsStoreTest, UnusableLocationFallsBackToMemory) {
  // A plain file where the directory should be: nothing can be created below it.
  writeBytes(dir_ / "blocker", "x");
  const fs::path impossible = dir_ / "blocker" / "sub" / "settings.sqlite3";
  LogCapture logs;
  SettingsStore store(impossible);
  EXPECT_FALSE(store.isPersistent());
  EXPECT_TRUE(store.path().empty());
  EXPECT_EQ(logs.count(LogLevel::Error), 1u);
  EXPECT_TRUE(logs.contains(impossible.string()));
  store.setInt("still", 1);
  EXPECT_EQ(store.getInt("still"), 1);
  EXPECT_EQ(readBytes(dir_ / "blocker"), "x");
}

// Sets or clears an environment variable for the scope, restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsDataDir, PrecedenceIsOverrideThenEnvThenXdgThenHome) {
  struct Case {
    const char* overrideDir;
    const char* env;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/o", "/env", "/xdg", "/home/u", "/o"},
      {"", "/env", "/xdg", "/home/u", "/env"},
      {nullptr, "/env", "/xdg", "/home/u", "/env"},
      {nullptr, "", "/xdg", "/home/u", "/xdg/breachline"},
      {nullptr, nullptr, "/xdg", "/home/u", "/xdg/breachline"},
      {nullptr, nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/breachline"},
      {nullptr, nullptr, "", "/home/u", "/home/u/.local/share/breachline"},
      {nullptr, nullptr, nullptr, "/home/u", "/home/u/.local/share/breachline"},
      {nullptr, nullptr, nullptr, nullptr, "./breachline-data"},
      {nullptr, nullptr, nullptr, "", "./breachline-data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv env("BREACHLINE_DATA_DIR", c.env);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(SettingsStore::defaultDataDir(c.overrideDir), fs::path(c.expected));
  }
}

}  // namespace
}  // namespace eng
