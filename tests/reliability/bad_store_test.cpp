// The game started on settings files that are damaged, cut short, in the way, read-only, not
// readable, on a full disk or locked by another program: every start must come up, say what it
// found, load whatever progress can be read and keep the rest of the files as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "tests/reliability/game_process.h"
#include "tests/reliability/store_files.h"

namespace reliability {
namespace {

const std::map<std::string, int> kProgress = {{"GameCurrency", 500}, {"LevelInfo1", 6}};

std::map<std::string, std::string> filler() {
  std::map<std::string, std::string> rows;
  for (int i = 0; i < 200; ++i) rows["zfiller-" + std::to_string(1000 + i)] = std::string(60, 'f');
  return rows;
}

// A store with the progress, and filler on pages of their own that the damage then hits.
std::string storeWithFiller(const fs::path& file) {
  writeStore(file, kProgress, filler());
  return readBytes(file);
}

void damageLastFillerPage(const fs::path& file) {
  std::string bytes = storeWithFiller(file);
  int victim = static_cast<int>(bytes.size() / 4096);
  while (victim == pageHolding(bytes, "GameCurrency") || victim == pageHolding(bytes, "LevelInfo1")) --victim;
  for (std::size_t i = 0; i < 4096; ++i) bytes[static_cast<std::size_t>(victim - 1) * 4096 + i] = static_cast<char>(i * 13 + 5);
  writeBytes(file, bytes);
}

void cutShort(const fs::path& file) {
  std::string bytes = storeWithFiller(file);
  const int keep = std::max(pageHolding(bytes, "GameCurrency"), pageHolding(bytes, "LevelInfo1"));
  ASSERT_LT(static_cast<std::size_t>(keep) * 4096, bytes.size());
  bytes.resize(static_cast<std::size_t>(keep) * 4096);
  writeBytes(file, bytes);
}

// Two bytes of the header, every page intact.
void damagePageSizeField(const fs::path& file) {
  std::string bytes = storeWithFiller(file);
  bytes[16] = '\x12';
  bytes[17] = '\x34';
  writeBytes(file, bytes);
}

// Another program with the write lock on the store until the game has tried to write.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~LockHolder() {
    release();
    sqlite3_close(db_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }
  void release() {
    if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

struct Case {
  const char* name;
  std::function<void(const fs::path& data, const fs::path& file)> prepare;
  const char* message;      // in the log the game writes at start-up ("" for none)
  const char* coins;        // what "key GameCurrency" shows
  bool probeSaved;          // the script's write reaches the file
  bool leftAlone;           // the file stays as it was, with nothing moved aside
  // How the game is started: as an unprivileged user, with a file-size limit (a full disk), with
  // another program holding the store's lock.
  enum Start { Plain, Unprivileged, FullDisk, Locked } start;
};

class BadStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(gameExecutable())) GTEST_SKIP() << "no executable at " << gameExecutable();
  }
};

TEST_F(BadStore, EveryStartComesUpWithWhateverProgressIsReadable) {
  const Case cases[] = {
      {"garbage where the file should be", [](auto&, auto& f) { writeBytes(f, std::string(8192, 'Z')); },
       "is damaged", "(not set)", true, false, Case::Plain},
      {"an empty file", [](auto&, auto& f) { writeBytes(f, ""); }, "", "(not set)", true, false, Case::Plain},
      {"a damaged page", [](auto&, auto& f) { damageLastFillerPage(f); }, "carried", "500", true, false, Case::Plain},
      {"a file cut short", [](auto&, auto& f) { cutShort(f); }, "carried", "500", true, false, Case::Plain},
      {"a damaged page-size field", [](auto&, auto& f) { damagePageSizeField(f); },
       "carried 202 readable settings into a fresh store; its page-size field was damaged", "500", true, false,
       Case::Plain},
      {"a database of another program",
       [](auto&, auto& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE settings(id INTEGER, blob BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "unexpected table layout", "(not set)", true, false, Case::Plain},
      {"a directory in its place", [](auto&, auto& f) { fs::create_directories(f / "inside"); }, "is a directory",
       "(not set)", false, true, Case::Plain},
      {"an interrupted repair",
       [](auto&, auto& f) {
         fs::path repair = f;
         repair += ".repair";
         writeStore(repair, kProgress);
       },
       "finished an interrupted repair", "500", true, false, Case::Plain},
      {"a read-only folder and file",
       [](auto& d, auto& f) {
         writeStore(f, kProgress);
         ::chmod(f.c_str(), 0444);
         ::chmod(d.c_str(), 0555);
       },
       "read-only", "500", false, true, Case::Unprivileged},
      {"a file the game may not read",
       [](auto&, auto& f) {
         writeStore(f, kProgress);
         ::chmod(f.c_str(), 0);
       },
       "no permission to read", "(not set)", false, true, Case::Unprivileged},
      {"a full disk", [](auto&, auto& f) { writeStore(f, kProgress); }, "cannot be used as usual", "500", false,
       false, Case::FullDisk},
      {"locked by another program", [](auto&, auto& f) { writeStore(f, kProgress); }, "locked by another program",
       "500", true, false, Case::Locked},
  };
  const std::string noUnprivileged = unprivilegedUnavailable();
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.start == Case::Unprivileged && !noUnprivileged.empty()) {
      std::cout << "[ skipped  ] " << c.name << ": " << noUnprivileged << "\n";
      continue;
    }
    ScratchDir dir("bad-store");
    const fs::path data = dir.path() / "data";
    const fs::path file = data / kSettingsFile;
    fs::create_directories(data);
    ::chmod(data.c_str(), 0777);
    c.prepare(data, file);
    const std::string before = fs::is_regular_file(file) ? readBytes(file) : "";

    std::unique_ptr<LockHolder> lock;
    if (c.start == Case::Locked) {
      lock = std::make_unique<LockHolder>(file);
      ASSERT_TRUE(lock->held());
    }
    GameRun run;
    run.args = {"--headless", "--quiet", "--script", "-", "--seed", "3", "--data-dir", data.string()};
    run.input = "key GameCurrency\nkey LevelInfo1\nsetkey Probe 7\nframes 3\nlog\nquit\n";
    run.timeoutSeconds = 120;
    run.unprivileged = c.start == Case::Unprivileged;
    // No file may grow past 1 KiB: not the log, not SQLite's shared-memory index, not the log of
    // the analytics. Standard output is a pipe, which the limit does not touch.
    if (c.start == Case::FullDisk) run.fileSizeLimit = 1024;
    // The other program lets go once the game has tried to write.
    if (lock)
      run.onLine = [&](const std::string& line) {
        if (line.find("setkey Probe") != std::string::npos) lock->release();
      };
    const GameResult r = runGame(run);
    lock.reset();
    ++ran;

    ASSERT_TRUE(r.exited && r.exitStatus == 0) << r.describe() << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "");  // nothing from the sanitizers, nothing echoed
    EXPECT_NE(r.out.find("key GameCurrency -> " + std::string(c.coins) + "\n"), std::string::npos) << r.out;
    const std::size_t logAt = r.out.find("] log -> ");
    ASSERT_NE(logAt, std::string::npos) << r.out;
    const std::string log = r.out.substr(logAt, r.out.find('\n', logAt) - logAt);
    if (*c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("settings store"), std::string::npos) << log;
    }

    // After the run, from outside: what reached the file, and what was left alone.
    ::chmod(data.c_str(), 0777);
    if (fs::is_regular_file(file)) ::chmod(file.c_str(), 0644);
    const auto rows = storedRows(file);
    EXPECT_EQ(rows.count("Probe") == 1, c.probeSaved) << c.name;
    if (std::string(c.coins) == "500" && fs::is_regular_file(file)) {
      EXPECT_EQ(integrityCheck(file), "ok");
      EXPECT_EQ(rows.count("GameCurrency") ? rows.at("GameCurrency") : "", "500");
    }
    if (c.leftAlone) {
      if (fs::is_regular_file(file)) {
        EXPECT_EQ(readBytes(file), before);
      }
      for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
  }
  std::cout << "[ figures  ] bad stores: " << ran << " of " << std::size(cases) << " cases run\n";
}

}  // namespace
}  // namespace reliability
