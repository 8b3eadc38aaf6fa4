#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "tests/support/fault_vfs.h"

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

  EXPECT_EQ(store.setString("name", "Ace"), WriteResult::InMemory);  // as asked: no file
  EXPECT_EQ(store.setInt("level", 3), WriteResult::InMemory);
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
    ASSERT_EQ(store.setIntsTogether({{"coins", 400}, {"owned", 1}}), WriteResult::Saved);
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
    EXPECT_EQ(store.setIntsTogether({{"coins", 0}, {"second", 1}}), WriteResult::SessionOnly);
    EXPECT_TRUE(logs.contains("could not save"));
    // The session goes on with the change; the file never saw half of it.
    EXPECT_EQ(store.getInt("coins"), 0);
    EXPECT_EQ(store.getInt("second"), 1);
    SettingsStore other(file_);
    EXPECT_EQ(other.getInt("coins"), 400);
    EXPECT_FALSE(other.hasKey("second"));
    // The refused group is retried with later writes, whole: it never lands in half.
    store.setInt("later", 3);
    SettingsStore after(file_);
    EXPECT_EQ(after.getInt("coins"), 400);
    EXPECT_FALSE(after.hasKey("second"));
  }
  SettingsStore memory;
  EXPECT_EQ(memory.setIntsTogether({{"a", 1}, {"b", 2}}), WriteResult::InMemory);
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
  // A file was asked for and none could be used: the change holds for the session only.
  EXPECT_EQ(store.setInt("still", 1), WriteResult::SessionOnly);
  EXPECT_EQ(store.getInt("still"), 1);
  EXPECT_EQ(readBytes(dir_ / "blocker"), "x");
}

// A second connection to the store's file, as another program would hold it.
class OtherProgram {
 public:
  explicit OtherProgram(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
  ~OtherProgram() { sqlite3_close(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The value column of a key as text, or "(missing)".
  std::string value(const std::string& key) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
    std::string out = "(missing)";
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SettingsStoreTest, AWriteIsOnTheDiskWhenItReturns) {
  // Nothing the store wrote may still wait in the operating system's cache: a power cut takes
  // back exactly what was written but not synced.
  testing::FaultVfs vfs(dir_.string());
  SettingsStore store(file_);
  ASSERT_TRUE(store.isPersistent());
  EXPECT_EQ(store.setInt("GameCurrency", 250), WriteResult::Saved);
  EXPECT_EQ(vfs.unsyncedFiles(), std::vector<std::string>{});
  EXPECT_EQ(store.setString("Playername1", "Ace"), WriteResult::Saved);
  EXPECT_EQ(store.deleteKey("GameCurrency"), WriteResult::Saved);
  EXPECT_EQ(vfs.unsyncedFiles(), std::vector<std::string>{});
  EXPECT_EQ(store.deleteAll(), WriteResult::Saved);
  EXPECT_EQ(vfs.unsyncedFiles(), std::vector<std::string>{});
}

TEST_F(SettingsStoreTest, ALockedFileQueuesWritesWithoutWaitingAndSavesThemInOrder) {
  {
    SettingsStore seed(file_);
    seed.setInt("Level", 3);
    seed.setInt("Episode", 1);
  }
  testing::FaultVfs vfs(dir_.string());
  SettingsStore store(file_);
  OtherProgram other(file_);
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));  // holds the write lock

  LogCapture logs;
  EXPECT_EQ(store.setInt("GameCurrency", 100), WriteResult::Waiting);
  EXPECT_EQ(store.setInt("GameCurrency", 150), WriteResult::Waiting);
  EXPECT_EQ(store.deleteKey("Level"), WriteResult::Waiting);
  EXPECT_EQ(store.deleteAll(), WriteResult::Waiting);
  EXPECT_EQ(store.setString("Playername1", "Ace"), WriteResult::Waiting);
  EXPECT_EQ(store.setInt("GameCurrency", 175), WriteResult::Waiting);
  store.retryWaitingWrites();
  // The game reads its own changes at once, and never slept on the lock.
  EXPECT_EQ(store.getInt("GameCurrency"), 175);
  EXPECT_FALSE(store.hasKey("Episode"));
  EXPECT_TRUE(store.hasWaitingWrites());
  EXPECT_EQ(vfs.sleeps(), 0);
  EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(logs.containsWarning("locked by another program"));
  EXPECT_EQ(other.value("Episode"), "1");

  ASSERT_TRUE(other.exec("COMMIT"));
  store.retryWaitingWrites();
  EXPECT_FALSE(store.hasWaitingWrites());
  EXPECT_EQ(store.unsavedChanges(), 0u);
  EXPECT_EQ(other.value("GameCurrency"), "175");
  EXPECT_EQ(other.value("Playername1"), "Ace");
  EXPECT_EQ(other.value("Episode"), "(missing)");  // the delete-all came before the later writes
  EXPECT_EQ(other.value("Level"), "(missing)");
  EXPECT_EQ(store.setInt("Level", 4), WriteResult::Saved);
}

TEST_F(SettingsStoreTest, TheFrameSavesWhatWaitedForTheLockOnceItIsFree) {
  Engine engine(Engine::Options{.seed = 1, .dataDir = file_.parent_path().string()});
  ASSERT_TRUE(engine.settings().isPersistent());
  OtherProgram other(file_);
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
  EXPECT_EQ(engine.settings().setInt("GameCurrency", 320), WriteResult::Waiting);
  engine.step(1.0f / 60.0f);  // still locked: the frame goes on and the change still waits
  EXPECT_TRUE(engine.settings().hasWaitingWrites());
  ASSERT_TRUE(other.exec("COMMIT"));
  // No further write comes; the next frame saves it.
  engine.step(1.0f / 60.0f);
  EXPECT_FALSE(engine.settings().hasWaitingWrites());
  EXPECT_EQ(other.value("GameCurrency"), "320");
}

TEST_F(SettingsStoreTest, ClosingWaitsForTheLockSoNothingQueuedIsLost) {
  auto store = std::make_unique<SettingsStore>(file_);
  OtherProgram other(file_);
  {
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    EXPECT_EQ(store->setInt("GameCurrency", 900), WriteResult::Waiting);
    // The other program lets go while the game is quitting.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      other.exec("COMMIT");
    });
    LogCapture logs;
    store.reset();  // closes the file, as quitting does
    release.join();
    EXPECT_EQ(logs.count(LogLevel::Error), 0u);
  }
  EXPECT_EQ(other.value("GameCurrency"), "900");
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenStillLoadsTheSavedProgress) {
  // A read-only folder or mount, and a full disk (faked below the store, so that root and any
  // file system behave alike).
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full disk" : "read-only");
    fs::remove_all(dir_);
    {
      SettingsStore seed(file_);
      seed.setInt("GameCurrency", 500);
      seed.setInt("LevelInfo1", 6);
    }
    {
      testing::FaultVfs vfs(dir_.string());
      (full ? vfs.diskFull : vfs.readOnly) = true;
      LogCapture logs;
      SettingsStore store(file_);
      EXPECT_EQ(store.path(), file_);
      EXPECT_EQ(store.getInt("GameCurrency"), 500);
      EXPECT_EQ(store.getInt("LevelInfo1"), 6);
      EXPECT_EQ(store.isReadOnly(), !full);
      EXPECT_EQ(store.setInt("GameCurrency", 520), WriteResult::SessionOnly);
      EXPECT_EQ(store.setInt("GameCurrency", 540), WriteResult::SessionOnly);
      EXPECT_EQ(store.setString("Playername1", "Ace"), WriteResult::SessionOnly);
      EXPECT_EQ(store.getInt("GameCurrency"), 540);  // the session goes on with its changes
      EXPECT_EQ(logs.count(LogLevel::Warning), full ? 1u : 2u);  // read-only is said at opening too
      EXPECT_EQ(logs.count(LogLevel::Error), 0u);
      if (full) {
        // Space again: the next write carries the earlier ones with it.
        vfs.diskFull = false;
        EXPECT_EQ(store.setInt("LevelInfo1", 7), WriteResult::Saved);
      }
    }
    SettingsStore after(file_);
    EXPECT_EQ(after.getInt("GameCurrency"), full ? 540 : 500);
    EXPECT_EQ(after.getString("Playername1"), full ? "Ace" : "");
  }
}

// --- damaged files ---------------------------------------------------------------------------

struct PageInfo {
  int page;
  std::string type;
  std::size_t cells;
};

// The settings table's pages, from SQLite's own page statistics.
std::vector<PageInfo> settingsPages(const fs::path& file) {
  std::vector<PageInfo> pages;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT pageno, pagetype, ncell FROM dbstat WHERE name = 'settings' ORDER BY pageno", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    pages.push_back({sqlite3_column_int(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                     static_cast<std::size_t>(sqlite3_column_int(st, 2))});
  sqlite3_finalize(st);
  sqlite3_close(db);
  return pages;
}

TEST_F(SettingsStoreTest, ADamagedFileKeepsEveryEntryThatIsStillReadable) {
  constexpr std::size_t kPage = 4096;
  std::map<std::string, std::string> saved = {
      {"GameCurrency", "1234"}, {"LevelInfo1", "7"}, {"Playername1", "Ace"}, {"BuyGun3", "1"}};
  for (int i = 0; i < 300; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "zfiller-%03d", i);
    saved[key] = "value number " + std::to_string(i) + " padded to fill pages of the store";
  }
  auto save = [&] {
    fs::remove_all(dir_);
    SettingsStore store(file_);
    for (const auto& [k, v] : saved) {
      if (k == "Playername1" || k.starts_with("zfiller"))
        store.setString(k, v);
      else
        store.setInt(k, std::stoi(v));
    }
  };
  auto pageHolding = [&](const std::string& bytes, const std::string& text) {
    for (std::size_t p = 0; p * kPage < bytes.size(); ++p)
      if (std::string_view(bytes).substr(p * kPage, kPage).find(text) != std::string_view::npos) return int(p) + 1;
    return 0;
  };

  // Each case leaves the pages with the progress keys readable; only filler may go: the entries
  // of the overwritten page, the one entry behind the broken pointer, the pages cut off.
  // The page-size field damaged: every page is intact and every entry must come back, whether
  // the field no longer holds a page size at all or holds the wrong one.
  const char* const cases[] = {"a leaf page of filler overwritten", "one broken cell pointer", "the file cut short",
                               "page size 0", "page size 0x1234", "page size 2048", "page size 65536"};
  for (const std::string c : cases) {
    SCOPED_TRACE(c);
    save();
    std::size_t maxLost = 1;
    std::string bytes = readBytes(file_);
    ASSERT_GT(bytes.size(), 6 * kPage);
    const int progressPage = pageHolding(bytes, "GameCurrency");
    ASSERT_GT(progressPage, 1);
    if (c.starts_with("a leaf")) {
      int victim = 0;
      for (const auto& p : settingsPages(file_))
        if (p.type == "leaf" && p.page != progressPage && p.page != pageHolding(bytes, "LevelInfo1") &&
            p.page != pageHolding(bytes, "Playername1") && p.page != pageHolding(bytes, "BuyGun3")) {
          victim = p.page;
          maxLost = p.cells;
        }
      ASSERT_GT(victim, 0);
      for (std::size_t i = 0; i < kPage; ++i) bytes[(victim - 1) * kPage + i] = static_cast<char>(i * 37 + 11);
    } else if (c.starts_with("page size")) {
      const unsigned field = c == "page size 0"        ? 0
                             : c == "page size 0x1234" ? 0x1234
                             : c == "page size 2048"   ? 2048
                                                       : 1;  // 65536
      bytes[16] = static_cast<char>(field >> 8);
      bytes[17] = static_cast<char>(field & 0xff);
      maxLost = 0;
    } else if (c.starts_with("one broken")) {
      // The cell pointer of one filler entry on the page that holds the progress points off the page.
      const std::size_t base = (progressPage - 1) * kPage;
      const auto* page = reinterpret_cast<const unsigned char*>(bytes.data() + base);
      const bool interior = page[0] == 0x02;
      const int cells = (page[3] << 8) | page[4];
      ASSERT_GT(cells, 4);
      const std::size_t pointer = (interior ? 12 : 8) + 2 * static_cast<std::size_t>(cells - 1);
      bytes[base + pointer] = '\xff';
      bytes[base + pointer + 1] = '\xf0';
    } else {
      int keep = static_cast<int>(bytes.size() * 6 / 10 / kPage);
      for (const char* k : {"GameCurrency", "LevelInfo1", "Playername1", "BuyGun3"})
        keep = std::max(keep, pageHolding(bytes, k));
      ASSERT_LT(static_cast<std::size_t>(keep) * kPage, bytes.size());
      maxLost = 0;
      for (const auto& p : settingsPages(file_))
        if (p.page > keep) maxLost += p.cells;
      bytes.resize(static_cast<std::size_t>(keep) * kPage);
    }
    writeBytes(file_, bytes);

    LogCapture logs;
    SettingsStore store(file_);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(logs.containsWarning("is damaged")) << (logs.lines().empty() ? "" : logs.lines()[0].text);
    EXPECT_TRUE(logs.containsWarning("moved it to " + corruptCopy(1).string()));
    EXPECT_EQ(readBytes(corruptCopy(1)), bytes);  // the damaged copy stays as it was

    std::size_t kept = 0;
    for (const auto& [k, v] : saved) {
      if (!store.hasKey(k)) continue;
      ++kept;
      // What comes back is what was saved, never a garbled value.
      const std::string got = store.kind(k) == SettingKind::Int ? std::to_string(store.getInt(k)) : store.getString(k);
      EXPECT_EQ(got, v) << k;
    }
    for (const char* k : {"GameCurrency", "LevelInfo1", "Playername1", "BuyGun3"}) EXPECT_TRUE(store.hasKey(k)) << k;
    EXPECT_GE(kept + maxLost, saved.size());
    if (kept < saved.size()) {
      EXPECT_TRUE(logs.containsWarning("lost")) << logs.lines()[0].text;
    }
    if (c.starts_with("page size")) {
      EXPECT_TRUE(logs.containsWarning("read with 4096-byte pages")) << logs.lines()[0].text;
      EXPECT_FALSE(logs.containsWarning("lost")) << logs.lines()[0].text;
    }

    // The salvage is a proper store: it reopens quietly and keeps what it holds.
    SettingsStore again(file_);
    EXPECT_EQ(again.getInt("GameCurrency"), 1234);
    std::error_code ec;
    fs::remove(corruptCopy(1), ec);
  }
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
