#pragma once
// The persistent settings store: integers and strings by key, in SQLite. Every write is committed
// before it returns; reads come from an in-memory copy and never touch the database. A corrupt or
// unreadable file is moved aside and a fresh store started; if no file can be used at all the
// store keeps working in memory for the session. Nothing here throws. Not thread-safe.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// What a key holds.
enum class SettingKind { Missing, Int, String };

class SettingsStore {
 public:
  // File name of the store inside the data directory.
  static constexpr const char* kFileName = "settings.sqlite3";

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
  // file is in use and writable; otherwise the store runs in memory (see the log for why).
  bool open(const std::filesystem::path& file);
  void openInMemory();

  // A missing key, or a key holding the other type, reads as the default.
  int getInt(std::string_view key, int defaultValue = 0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  bool hasKey(std::string_view key) const;
  SettingKind kind(std::string_view key) const;

  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  // Writes several integers in one transaction: the file holds all of them or none of them,
  // whatever happens to the process in between (a purchase debits the coins and owns the item
  // together). Returns whether they were committed; in memory they hold either way, as after
  // setInt.
  bool setIntsTogether(std::initializer_list<std::pair<std::string_view, int>> values);
  void deleteKey(std::string_view key);
  void deleteAll();

  // The file in use; empty in memory.
  const std::filesystem::path& path() const { return path_; }
  // Whether writes outlive the process.
  bool isPersistent() const { return persistent_; }

 private:
  enum class OpenResult { Ok, Corrupt, Failed };

  struct Entry {
    bool isInt = false;
    int intValue = 0;
    std::string text;
    bool stored = false;  // the database holds this value (a failed write leaves it false)
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  OpenResult tryOpen(const std::filesystem::path& file, std::string& why);
  int openDatabase(const char* name, std::string& why);
  void closeDatabase();
  void startInMemory();
  bool writeRow(std::string_view key, const Entry& entry);
  bool runWrite(sqlite3_stmt* statement, std::string_view key);
  Entry& slot(std::string_view key);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::filesystem::path path_;
  bool persistent_ = false;
  bool writeFailing_ = false;  // only the first of a run of failed writes is logged
  std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> cache_;
};

}  // namespace eng
