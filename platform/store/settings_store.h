#pragma once
// The persistent settings store: integers and strings by key, in SQLite. Every write is committed
// durably (WAL with full syncs) before it returns; reads come from an in-memory copy and never
// touch the database. The frame never waits on the file: a write that finds the file locked by
// another program waits in memory and is saved, in order, by the first retry or write after the
// lock is gone (closing the store waits for it a moment). A damaged
// file is moved aside and everything still readable in it is carried into a fresh one; a file
// that can be read but not written (full disk, read-only folder) is loaded read-only; a file this
// process may not read is left alone. When no file can be used at all the store keeps working in
// memory for the session. Nothing here throws. Not thread-safe.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// What a key holds.
enum class SettingKind { Missing, Int, String };

// What became of a write (the value reads back at once in every case).
enum class WriteResult {
  Saved,        // committed to the file, durably, before the call returned
  Waiting,      // another program holds the file's lock: saved in order once it is free
  SessionOnly,  // kept in memory until the game quits, although a file was asked for: it is
                // read-only, the disk fails, or no file could be used
  InMemory,     // the store runs in memory by choice (no data directory, tests)
  Refused,      // nothing changed: a key or value too long to store
};
const char* describe(WriteResult result);

class SettingsStore {
 public:
  // File name of the store inside the data directory.
  static constexpr const char* kFileName = "settings.sqlite3";
  // How long closing the store waits for another program's lock to save what still waits.
  static constexpr int kCloseWaitMs = 2000;

  // The override if given (non-empty), else $BREACHLINE_DATA_DIR, else $XDG_DATA_HOME/breachline
  // (absolute values only, as XDG requires), else $HOME/.local/share/breachline, else
  // ./breachline-data.
  static std::filesystem::path defaultDataDir(const char* overrideDir = nullptr);

  SettingsStore();  // in memory
  explicit SettingsStore(const std::filesystem::path& file);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Replaces the current store by the file (parent directories are created). Returns whether the
  // file is in use and writable; otherwise the store runs read-only or in memory (the log says
  // why).
  bool open(const std::filesystem::path& file);
  void openInMemory();

  // A missing key, or a key holding the other type, reads as the default.
  int getInt(std::string_view key, int defaultValue = 0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  bool hasKey(std::string_view key) const;
  SettingKind kind(std::string_view key) const;

  WriteResult setInt(std::string_view key, int value);
  WriteResult setString(std::string_view key, std::string_view value);
  // Writes several integers in one transaction: the file holds all of them or none of them,
  // whatever happens to the process in between (a purchase debits the coins and owns the item
  // together). In memory they hold either way, as after setInt.
  WriteResult setIntsTogether(std::initializer_list<std::pair<std::string_view, int>> values);
  WriteResult deleteKey(std::string_view key);
  WriteResult deleteAll();

  // Changes waiting for another program's lock. retryWaitingWrites() tries once more without
  // waiting (meant to be called once per frame); every write retries them too, and closing the
  // store waits up to kCloseWaitMs for the lock.
  bool hasWaitingWrites() const { return waitingForLock_; }
  std::size_t unsavedChanges() const { return dirtyKeys_.size() + (dirtyEraseAll_ ? 1 : 0); }
  void retryWaitingWrites() {
    if (waitingForLock_) saveChanges({});
  }

  // The file in use (also when read-only); empty in memory.
  const std::filesystem::path& path() const { return path_; }
  // Whether writes outlive the process.
  bool isPersistent() const { return persistent_; }
  // The file was loaded but cannot be written; changes hold until the game quits.
  bool isReadOnly() const { return readOnly_; }

 private:
  enum class OpenResult { Ok, Corrupt, Unreadable, Busy, Failed };
  // How a file is opened: normally (WAL, shared memory beside the file); with exclusive locking,
  // which keeps SQLite's shared-memory index in the heap when no file can be made for it;
  // read-only; or read-only and unlocked, as a last way to load what the main file holds.
  enum class Access { Shared, Exclusive, ReadOnly, Immutable };

  struct Entry {
    bool isInt = false;
    int intValue = 0;
    std::string text;
    bool stored = false;  // the file holds this value
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  void reset();
  OpenResult tryOpen(const std::filesystem::path& file, Access access, std::string& why);
  int openDatabase(const char* name, Access access, std::string& why);
  bool recoverDamaged(const std::filesystem::path& file, const std::string& why);
  void closeDatabase();
  void startInMemory();
  WriteResult kept() const;
  WriteResult unchanged(const Entry& entry) const;
  WriteResult settled() const;
  WriteResult change(std::string_view key);
  WriteResult saveChanges(std::string_view key);
  int commitChanges(std::string& error);
  void markDirty(std::string_view key);
  Entry& slot(std::string_view key);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::filesystem::path path_;
  bool persistent_ = false;
  bool readOnly_ = false;
  bool memoryByChoice_ = false;  // in memory as asked, rather than for want of a usable file
  bool writeFailing_ = false;   // only the first of a run of failed writes is logged
  bool waitingForLock_ = false;
  std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> cache_;
  // Keys changed in memory but not yet in the file, in the order they first changed (a key not
  // in the cache was deleted); a pending delete-all goes before them.
  std::vector<std::string> dirtyKeys_;
  bool dirtyEraseAll_ = false;
};

}  // namespace eng
