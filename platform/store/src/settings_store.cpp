#include "platform/store/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/base/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeString = "string";
constexpr int kBusyTimeoutMs = 2000;
constexpr int kMaxCorruptCopies = 1000;

const char* envValue(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// sqlite reads a null pointer as SQL NULL, even with a length of 0.
const char* textData(std::string_view s) { return s.data() ? s.data() : ""; }

bool fitsSqlite(std::string_view s) { return s.size() <= static_cast<std::size_t>(INT_MAX); }

// Whether the file exists but this process may not read it (rather than failing for other
// reasons such as running out of descriptors, which must not cost the player their settings).
bool unreadable(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EACCES || errno == EPERM;
}

// Moves the file (and what sqlite keeps beside it) to the first free "<name>.corrupt-<n>".
bool moveAside(const fs::path& file, fs::path& aside, std::string& why) {
  std::error_code ec;
  for (int n = 1; n <= kMaxCorruptCopies; ++n) {
    fs::path candidate = file;
    candidate += ".corrupt-" + std::to_string(n);
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    fs::rename(file, candidate, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    // A stale write-ahead log or journal would be replayed into the fresh database.
    for (const char* suffix : {"-wal", "-journal"}) {
      fs::path from = file;
      from += suffix;
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      fs::path to = candidate;
      to += suffix;
      fs::rename(from, to, ec);
      if (ec) fs::remove(from, ec);
    }
    fs::path shm = file;
    shm += "-shm";
    fs::remove(shm, ec);
    aside = std::move(candidate);
    return true;
  }
  why = "too many earlier copies";
  return false;
}
}  // namespace

fs::path SettingsStore::defaultDataDir(const char* overrideDir) {
  if (overrideDir && *overrideDir) return fs::path(overrideDir);
  if (const char* dir = envValue("BREACHLINE_DATA_DIR")) return fs::path(dir);
  if (const char* xdg = envValue("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "breachline";
  if (const char* home = envValue("HOME")) return fs::path(home) / ".local" / "share" / "breachline";
  return fs::path(".") / "breachline-data";
}

SettingsStore::SettingsStore() { startInMemory(); }

SettingsStore::SettingsStore(const fs::path& file) { open(file); }

SettingsStore::~SettingsStore() { closeDatabase(); }

void SettingsStore::closeDatabase() {
  for (sqlite3_stmt** st : {&upsert_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SettingsStore::openInMemory() {
  closeDatabase();
  startInMemory();
}

void SettingsStore::startInMemory() {
  cache_.clear();
  path_.clear();
  persistent_ = false;
  writeFailing_ = false;
  std::string why;
  // An in-memory database keeps the write path the same as with a file; without one the cache
  // alone serves the session.
  if (openDatabase(":memory:", why) != SQLITE_OK) {
    closeDatabase();
    log::warning("settings store: no in-memory database (" + why + "); keeping settings in the cache only");
  }
}

bool SettingsStore::open(const fs::path& file) {
  closeDatabase();
  cache_.clear();
  path_.clear();
  persistent_ = false;
  writeFailing_ = false;
  if (file.empty()) {
    log::warning("settings store: no file given; settings will not be kept after the game exits");
    startInMemory();
    return false;
  }

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);  // open reports failures

  std::string why;
  OpenResult result = tryOpen(file, why);
  if (result == OpenResult::Corrupt) {
    fs::path aside;
    std::string moveWhy;
    if (moveAside(file, aside, moveWhy)) {
      log::warning("settings store: " + file.string() + " is corrupt or unreadable (" + why + "); moved it to " +
                   aside.string() + " and started a fresh store");
      result = tryOpen(file, why);
    } else {
      why += "; could not move it aside: " + moveWhy;
      result = OpenResult::Failed;
    }
  }
  if (result == OpenResult::Ok) {
    path_ = file;
    persistent_ = sqlite3_db_readonly(db_, "main") == 0;
    if (!persistent_)
      log::warning("settings store: " + file.string() + " is read-only; changes will not be kept");
    return persistent_;
  }

  log::error("settings store: cannot use " + file.string() + " (" + why +
             "); settings will not be kept after the game exits");
  closeDatabase();
  startInMemory();
  return false;
}

SettingsStore::OpenResult SettingsStore::tryOpen(const fs::path& file, std::string& why) {
  std::error_code ec;
  const bool existed = fs::is_regular_file(file, ec);
  // An absolute name keeps sqlite from reading ":memory:" or "file:" into a relative path.
  fs::path name = fs::absolute(file, ec);
  if (ec || name.empty()) name = file;
  const int code = openDatabase(name.c_str(), why);
  if (code == SQLITE_OK) return OpenResult::Ok;
  closeDatabase();
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return OpenResult::Corrupt;
  if (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH)
    return existed && unreadable(file) ? OpenResult::Corrupt : OpenResult::Failed;
  return OpenResult::Failed;
}

// Opens, checks and loads the database into the cache. Returns SQLITE_OK or the primary error
// code (SQLITE_CORRUPT when the checks fail), with `why` saying what went wrong.
int SettingsStore::openDatabase(const char* name, std::string& why) {
  if (sqlite3_open_v2(name, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Runs a statement, handing each row to `row`; returns SQLITE_OK or the error code.
  auto query = [&](const char* what, const char* sql, auto&& row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) why = std::string(what) + ": " + sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return rc & 0xff;
  };
  auto columnText = [](sqlite3_stmt* st, int column) {
    const unsigned char* text = sqlite3_column_text(st, column);
    const int bytes = sqlite3_column_bytes(st, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                : std::string();
  };
  auto ignoreRow = [](sqlite3_stmt*) {};

  // WAL with synchronous=NORMAL: a committed write survives the process being killed at any
  // point; where WAL is unavailable the rollback journal with full syncs gives the same.
  std::string journal;
  if (int rc = query("reading the database", "PRAGMA journal_mode=WAL",
                     [&](sqlite3_stmt* st) { journal = columnText(st, 0); }))
    return rc;
  if (int rc = query("setting durability", journal == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL",
                     ignoreRow))
    return rc;

  std::string integrity;
  if (int rc = query("checking integrity", "PRAGMA integrity_check(1)",
                     [&](sqlite3_stmt* st) { integrity = columnText(st, 0); }))
    return rc;
  if (integrity != "ok") {
    for (char& c : integrity)
      if (c == '\n') c = ' ';  // one log line
    why = "integrity check failed: " + integrity;
    return SQLITE_CORRUPT;
  }

  if (int rc = query("creating the table",
                     "CREATE TABLE IF NOT EXISTS settings("
                     "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID",
                     ignoreRow))
    return rc;
  std::string columns;
  if (int rc = query("reading the table layout", "PRAGMA table_info(settings)",
                     [&](sqlite3_stmt* st) { columns += columnText(st, 1) + ","; }))
    return rc;
  if (columns != "key,type,value,") {
    why = "unexpected table layout (" + columns + ")";
    return SQLITE_CORRUPT;
  }

  const struct {
    const char* sql;
    sqlite3_stmt** statement;
  } prepared[] = {
      {"INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", &upsert_},
      {"DELETE FROM settings WHERE key = ?1", &erase_},
      {"DELETE FROM settings", &eraseAll_},
  };
  for (const auto& p : prepared) {
    if (int rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.statement, nullptr)) {
      why = std::string("preparing statements: ") + sqlite3_errmsg(db_);
      return rc & 0xff;
    }
  }

  int skipped = 0;
  const int loaded = query("loading settings", "SELECT key, type, value FROM settings", [&](sqlite3_stmt* st) {
    Entry entry;
    const std::string type = columnText(st, 1);
    const int valueType = sqlite3_column_type(st, 2);
    if (type == kTypeInt && valueType == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v < INT_MIN || v > INT_MAX) {
        ++skipped;
        return;
      }
      entry.isInt = true;
      entry.intValue = static_cast<int>(v);
    } else if (type == kTypeString && valueType == SQLITE_TEXT) {
      entry.text = columnText(st, 2);
    } else {
      ++skipped;
      return;
    }
    entry.stored = true;
    cache_.insert_or_assign(columnText(st, 0), std::move(entry));
  });
  if (loaded != SQLITE_OK) {
    cache_.clear();
    return loaded;
  }
  if (skipped > 0)
    log::warning("settings store: ignored " + std::to_string(skipped) + " stored value(s) of the wrong form");
  return SQLITE_OK;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  const auto it = cache_.find(key);
  return it != cache_.end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = cache_.find(key);
  return it != cache_.end() && !it->second.isInt ? it->second.text : std::string(defaultValue);
}

SettingKind SettingsStore::kind(std::string_view key) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return SettingKind::Missing;
  return it->second.isInt ? SettingKind::Int : SettingKind::String;
}

bool SettingsStore::hasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

SettingsStore::Entry& SettingsStore::slot(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.try_emplace(std::string(key)).first;
  return it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
  if (!fitsSqlite(key)) {
    log::warning("settings store: key too long; not saved");
    return;
  }
  const auto it = cache_.find(key);
  // Unchanged values cost no disk write (some callers save every frame).
  if (it != cache_.end() && it->second.stored && it->second.isInt && it->second.intValue == value) return;
  Entry& entry = it != cache_.end() ? it->second : slot(key);
  entry.isInt = true;
  entry.intValue = value;
  entry.text.clear();
  entry.stored = writeRow(key, entry);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
  if (!fitsSqlite(key) || !fitsSqlite(value)) {
    log::warning("settings store: key or value too long; not saved");
    return;
  }
  const auto it = cache_.find(key);
  if (it != cache_.end() && it->second.stored && !it->second.isInt && it->second.text == value) return;
  Entry& entry = it != cache_.end() ? it->second : slot(key);
  entry.isInt = false;
  entry.intValue = 0;
  entry.text.assign(value);
  entry.stored = writeRow(key, entry);
}

bool SettingsStore::setIntsTogether(std::initializer_list<std::pair<std::string_view, int>> values) {
  for (const auto& [key, value] : values)
    if (!fitsSqlite(key)) {
      log::warning("settings store: key too long; nothing saved");
      return false;
    }
  bool ok = !upsert_ || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  const bool transaction = upsert_ && ok;
  for (const auto& [key, value] : values) {
    Entry& entry = slot(key);
    entry.isInt = true;
    entry.intValue = value;
    entry.text.clear();
    entry.stored = false;
    if (ok) ok = writeRow(key, entry);
  }
  if (transaction) ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (transaction && !ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (!ok && !writeFailing_) {
    log::warning("settings store: could not save a grouped change; it holds for this session only");
    writeFailing_ = true;
  }
  for (const auto& [key, value] : values) slot(key).stored = ok;
  return ok;
}

void SettingsStore::deleteKey(std::string_view key) {
  const auto it = cache_.find(key);
  if (it == cache_.end() || !erase_) {
    if (it != cache_.end()) cache_.erase(it);
    return;
  }
  cache_.erase(it);
  sqlite3_bind_text(erase_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
  runWrite(erase_, key);
}

void SettingsStore::deleteAll() {
  cache_.clear();
  if (eraseAll_) runWrite(eraseAll_, {});
}

bool SettingsStore::writeRow(std::string_view key, const Entry& entry) {
  if (!upsert_) return true;  // cache-only session: nothing further to keep in step
  sqlite3_bind_text(upsert_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
  if (entry.isInt) {
    sqlite3_bind_text(upsert_, 2, kTypeInt, -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 3, entry.intValue);
  } else {
    sqlite3_bind_text(upsert_, 2, kTypeString, -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 3, entry.text.c_str(), static_cast<int>(entry.text.size()), SQLITE_STATIC);
  }
  return runWrite(upsert_, key);
}

// Steps a bound write statement (autocommit: committed when it returns) and resets it.
bool SettingsStore::runWrite(sqlite3_stmt* statement, std::string_view key) {
  const int rc = sqlite3_step(statement);
  const bool ok = rc == SQLITE_DONE;
  if (!ok && !writeFailing_) {
    const std::string what = key.empty() ? std::string("settings") : "'" + std::string(key) + "'";
    log::warning("settings store: could not save " + what + " (" + sqlite3_errmsg(db_) +
                 "); the change holds for this session only");
  }
  writeFailing_ = !ok;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

}  // namespace eng
