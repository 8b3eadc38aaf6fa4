#include "platform/store/settings_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/base/log.h"
#include "salvage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {
namespace fs = std::filesystem;

namespace {
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeString = "string";
// Opening may wait a moment for another program (start-up is not a frame); writes never wait.
constexpr int kOpenBusyMs = 1000;
constexpr int kMaxCorruptCopies = 1000;
// A repair is written here first and renamed into place once it is complete.
constexpr const char* kRepairSuffix = ".repair";

const char* envValue(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// sqlite reads a null pointer as SQL NULL, even with a length of 0.
const char* textData(std::string_view s) { return s.data() ? s.data() : ""; }

bool fitsSqlite(std::string_view s) { return s.size() <= static_cast<std::size_t>(INT_MAX); }

fs::path withSuffix(const fs::path& file, const char* suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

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

// In the browser the data directory is a copy in memory of the page's IndexedDB store (see
// docs/reliability.md); the page copies it back after every committed change. The copy is taken
// between frames, when no transaction is open, so the stored database is always a committed one.
void persistToPage() {
#ifdef __EMSCRIPTEN__
  EM_ASM({ if (Module.breachlinePersist) Module.breachlinePersist(); });
#endif
}

// Renames and new files are durable only once their directory is synced.
void syncDirectory(const fs::path& file) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void removeWithCompanions(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(withSuffix(file, suffix), ec);
}

// Moves the file (and what sqlite keeps beside it) to the first free "<name>.corrupt-<n>".
bool moveAside(const fs::path& file, fs::path& aside, std::string& why) {
  std::error_code ec;
  for (int n = 1; n <= kMaxCorruptCopies; ++n) {
    fs::path candidate = withSuffix(file, (".corrupt-" + std::to_string(n)).c_str());
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    fs::rename(file, candidate, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    // A stale write-ahead log or journal would be replayed into the fresh database.
    for (const char* suffix : {"-wal", "-journal"}) {
      const fs::path from = withSuffix(file, suffix);
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      fs::rename(from, withSuffix(candidate, suffix), ec);
      if (ec) fs::remove(from, ec);
    }
    fs::remove(withSuffix(file, "-shm"), ec);
    aside = std::move(candidate);
    return true;
  }
  why = "too many earlier copies";
  return false;
}

// "file:" URI of an absolute path, for opening options that only URIs carry.
std::string fileUri(const fs::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::error_code ec;
  fs::path name = fs::absolute(file, ec);
  if (ec) name = file;
  std::string uri = "file:";
  for (char c : name.string()) {
    const auto b = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 0x0f];
    }
  }
  return uri + "?" + query;
}

// Writes the salvaged rows into a new database at `file` in one transaction.
bool writeRepair(const fs::path& file, const std::vector<store::SalvagedRow>& rows, std::string& why) {
  removeWithCompanions(file);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  auto exec = [&](const char* sql) { return ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  ok = exec("PRAGMA synchronous=FULL") &&
       exec("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID") &&
       exec("BEGIN") &&
       sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert,
                          nullptr) == SQLITE_OK;
  for (const auto& row : rows) {
    if (!ok) break;
    sqlite3_bind_text(insert, 1, textData(row.key), static_cast<int>(row.key.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, row.isInt ? kTypeInt : kTypeString, -1, SQLITE_STATIC);
    if (row.isInt)
      sqlite3_bind_int(insert, 3, row.intValue);
    else
      sqlite3_bind_text(insert, 3, textData(row.text), static_cast<int>(row.text.size()), SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  ok = ok && exec("COMMIT");
  if (!ok) why = db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_finalize(insert);
  sqlite3_close_v2(db);
  if (!ok) removeWithCompanions(file);
  return ok;
}

std::string lostEntries(const store::SalvageReport& report) {
  std::string text;
  if (report.pageSizeRepaired)
    text = "; its page-size field was damaged, read with " + std::to_string(report.pageSizeRepaired) + "-byte pages";
  if (report.complete) return text;
  if (!report.readable && report.rows.empty()) return "; nothing in it could be read";
  if (!report.lostPages.empty()) {
    text += "; lost whatever " + std::to_string(report.lostPages.size()) +
            (report.lostPages.size() == 1 ? " unreadable page held (page " : " unreadable pages held (pages ");
    for (std::size_t i = 0; i < report.lostPages.size() && i < 20; ++i)
      text += (i ? ", " : "") + std::to_string(report.lostPages[i]);
    text += report.lostPages.size() > 20 ? ", ...)" : ")";
  }
  if (report.lostEntries == 0) {
    if (report.lostPages.empty()) text += "; entries on pages that no longer read as settings are lost";
    return text;
  }
  text += "; " + std::to_string(report.lostEntries) +
          (report.lostEntries == 1 ? " damaged entry is" : " damaged entries are") + " lost";
  if (!report.lostKeys.empty()) {
    text += " (";
    for (std::size_t i = 0; i < report.lostKeys.size() && i < 20; ++i)
      text += (i ? ", '" : "'") + report.lostKeys[i] + "'";
    if (report.lostKeys.size() > 20) text += ", ...";
    const int unnamed = report.lostEntries - static_cast<int>(report.lostKeys.size());
    if (unnamed > 0) text += " and " + std::to_string(unnamed) + " without a readable key";
    text += ")";
  }
  return text;
}
}  // namespace

const char* describe(WriteResult result) {
  switch (result) {
    case WriteResult::Saved: return "saved";
    case WriteResult::Waiting: return "waiting for the file's lock";
    case WriteResult::SessionOnly: return "kept for this session only";
    case WriteResult::InMemory: return "kept in memory";
    case WriteResult::Refused: return "refused";
  }
  return "?";
}

fs::path SettingsStore::defaultDataDir(const char* overrideDir) {
  if (overrideDir && *overrideDir) return fs::path(overrideDir);
  if (const char* dir = envValue("BREACHLINE_DATA_DIR")) return fs::path(dir);
  if (const char* xdg = envValue("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "breachline";
  if (const char* home = envValue("HOME")) return fs::path(home) / ".local" / "share" / "breachline";
  return fs::path(".") / "breachline-data";
}

SettingsStore::SettingsStore() {
  startInMemory();
  memoryByChoice_ = true;
}

SettingsStore::SettingsStore(const fs::path& file) { open(file); }

SettingsStore::~SettingsStore() { closeDatabase(); }

void SettingsStore::closeDatabase() {
  if (db_ && !readOnly_ && unsavedChanges() > 0) {
    // The last chance for changes that wait for another program's lock.
    if (waitingForLock_) sqlite3_busy_timeout(db_, kCloseWaitMs);
    const std::size_t unsaved = unsavedChanges();
    if (saveChanges({}) != WriteResult::Saved && persistent_)
      log::error("settings store: " + std::to_string(unsaved) + " change(s) could not be saved to " +
                 path_.string() + " before closing it");
  }
  for (sqlite3_stmt** st : {&upsert_, &erase_, &eraseAll_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SettingsStore::reset() {
  cache_.clear();
  dirtyKeys_.clear();
  dirtyEraseAll_ = false;
  path_.clear();
  persistent_ = false;
  readOnly_ = false;
  memoryByChoice_ = false;
  writeFailing_ = false;
  waitingForLock_ = false;
}

void SettingsStore::openInMemory() {
  closeDatabase();
  startInMemory();
  memoryByChoice_ = true;
}

void SettingsStore::startInMemory() {
  reset();
  std::string why;
  // An in-memory database keeps the write path the same as with a file; without one the cache
  // alone serves the session.
  if (openDatabase(":memory:", Access::Shared, why) != SQLITE_OK) {
    closeDatabase();
    log::warning("settings store: no in-memory database (" + why + "); keeping settings in the cache only");
  }
}

bool SettingsStore::open(const fs::path& file) {
  closeDatabase();
  reset();
  const char* const notKept = "; settings will not be kept after the game exits";
  if (file.empty()) {
    log::warning(std::string("settings store: no file given") + notKept);
    startInMemory();
    return false;
  }

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);  // open reports failures

  // A repair that was stopped between moving the damaged file aside and putting the repaired one
  // in its place: the repaired file is complete (it is closed before the damaged one moves).
  const fs::path repair = withSuffix(file, kRepairSuffix);
  if (fs::exists(fs::symlink_status(repair, ec))) {
    if (!fs::exists(fs::symlink_status(file, ec)) && !fs::exists(withSuffix(repair, "-journal"), ec)) {
      fs::rename(repair, file, ec);
      if (!ec) log::info("settings store: finished an interrupted repair of " + file.string());
    }
    removeWithCompanions(repair);
  }

  if (fs::is_directory(file, ec)) {
    log::error("settings store: " + file.string() + " is a directory, not a settings file; left it in place" +
               notKept);
    startInMemory();
    return false;
  }
  // Wrong permissions are not damage: the file stays where it is, untouched.
  if (fs::is_regular_file(file, ec) && unreadable(file)) {
    log::error("settings store: no permission to read " + file.string() + "; left it in place" + notKept);
    startInMemory();
    return false;
  }

  std::string why;
  OpenResult result = tryOpen(file, Access::Shared, why);
  if (result == OpenResult::Corrupt) return recoverDamaged(file, why);
  if (result == OpenResult::Ok) {
    path_ = file;
    readOnly_ = sqlite3_db_readonly(db_, "main") != 0;
    persistent_ = !readOnly_;
    if (readOnly_)
      log::warning("settings store: " + file.string() +
                   " is read-only; loaded the saved settings, changes are kept until the game quits");
    return persistent_;
  }

  // The file is there but cannot be used as usual (a full disk, a read-only folder or mount, a
  // lock held at start-up): load what it holds in the way that still works.
  if (fs::is_regular_file(file, ec)) {
    static constexpr struct {
      Access access;
      const char* how;
    } kFallbacks[] = {
        {Access::Exclusive, "with exclusive access"},
        {Access::ReadOnly, "read-only"},
        {Access::Immutable, "read-only, without the write-ahead log"},
    };
    for (const auto& fallback : kFallbacks) {
      std::string fallbackWhy;
      const OpenResult r = tryOpen(file, fallback.access, fallbackWhy);
      if (r == OpenResult::Corrupt) return recoverDamaged(file, fallbackWhy);
      if (r != OpenResult::Ok) continue;
      path_ = file;
      readOnly_ = fallback.access == Access::ReadOnly || fallback.access == Access::Immutable ||
                  sqlite3_db_readonly(db_, "main") != 0;
      persistent_ = !readOnly_;
      std::string text = "settings store: " + file.string() + " cannot be used as usual (" + why + "); loaded it " +
                         fallback.how + (readOnly_ ? ", changes are kept until the game quits"
                                                   : ", changes that cannot be written are kept until the game quits");
      const fs::path wal = withSuffix(file, "-wal");
      if (fallback.access == Access::Immutable && fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0)
        text += "; the latest changes, still in " + wal.filename().string() + ", could not be read";
      log::warning(text);
      return persistent_;
    }
  }

  log::error("settings store: cannot use " + file.string() + " (" + why + ")" + notKept);
  closeDatabase();
  startInMemory();
  return false;
}

bool SettingsStore::recoverDamaged(const fs::path& file, const std::string& why) {
  closeDatabase();
  const store::SalvageReport report = store::salvageSettings(file);
  const std::string carried = std::to_string(report.rows.size()) +
                              (report.rows.size() == 1 ? " readable setting" : " readable settings");

  const fs::path repair = withSuffix(file, kRepairSuffix);
  std::string failure;
  fs::path aside;
  if (writeRepair(repair, report.rows, failure) && moveAside(file, aside, failure)) {
    std::error_code ec;
    fs::rename(repair, file, ec);
    syncDirectory(file);
    std::string openWhy;
    if (!ec && tryOpen(file, Access::Shared, openWhy) == OpenResult::Ok) {
      path_ = file;
      persistent_ = sqlite3_db_readonly(db_, "main") == 0;
      readOnly_ = !persistent_;
      log::warning("settings store: " + file.string() + " is damaged (" + why + "); moved it to " + aside.string() +
                   " and carried " + carried + " into a fresh store" + lostEntries(report));
      return persistent_;
    }
    failure = ec ? ec.message() : openWhy;
  }
  removeWithCompanions(repair);

  // No fresh file can be made: what was salvaged serves this session, the damaged file stays.
  closeDatabase();
  startInMemory();
  for (const auto& row : report.rows) {
    Entry& entry = slot(row.key);
    entry.isInt = row.isInt;
    entry.intValue = row.intValue;
    entry.text = row.text;
  }
  log::error("settings store: " + file.string() + " is damaged (" + why + ") and cannot be repaired (" + failure +
             "); " + carried + " are kept for this session only" + lostEntries(report));
  return false;
}

SettingsStore::OpenResult SettingsStore::tryOpen(const fs::path& file, Access access, std::string& why) {
  std::error_code ec;
  const bool existed = fs::is_regular_file(file, ec);
  const std::string name = access == Access::Immutable ? fileUri(file, "immutable=1") : [&] {
    // An absolute name keeps sqlite from reading ":memory:" or "file:" into a relative path.
    fs::path p = fs::absolute(file, ec);
    return (ec || p.empty() ? file : p).string();
  }();
  const int code = openDatabase(name.c_str(), access, why);
  if (code == SQLITE_OK) {
    if (access == Access::Shared || access == Access::Exclusive) persistToPage();  // a new file, a repair
    return OpenResult::Ok;
  }
  closeDatabase();
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return OpenResult::Corrupt;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return OpenResult::Busy;
  if ((code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH) && existed && unreadable(file))
    return OpenResult::Unreadable;
  return OpenResult::Failed;
}

// Opens, checks and loads the database into the cache. Returns SQLITE_OK or the primary error
// code (SQLITE_CORRUPT when the checks fail), with `why` saying what went wrong.
int SettingsStore::openDatabase(const char* name, Access access, std::string& why) {
  const bool writable = access == Access::Shared || access == Access::Exclusive;
  const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                             : SQLITE_OPEN_READONLY | (access == Access::Immutable ? SQLITE_OPEN_URI : 0);
  if (sqlite3_open_v2(name, &db_, flags, nullptr) != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
  }
  sqlite3_busy_timeout(db_, kOpenBusyMs);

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

  // Exclusive locking keeps the write-ahead log's index in the heap, so no shared-memory file
  // must be made beside the database (which fails on a full disk).
  if (access == Access::Exclusive)
    if (int rc = query("locking the database", "PRAGMA locking_mode=EXCLUSIVE", ignoreRow)) return rc;
  // WAL with full syncs: a write that returned is on the disk, whether the process is killed or
  // the power fails; where WAL is unavailable the rollback journal with full syncs gives the same.
  // The browser's file system has no shared memory and no file locks between pages: there the
  // rollback journal is used, and the page stores the file only between transactions.
#ifdef __EMSCRIPTEN__
  constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
#else
  constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
#endif
  if (writable) {
    if (int rc = query("reading the database", kJournalMode, ignoreRow)) return rc;
    if (int rc = query("setting durability", "PRAGMA synchronous=FULL", ignoreRow)) return rc;
  }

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

  int tables = 0;
  if (int rc = query("reading the schema", "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                     [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); }))
    return rc;
  if (tables == 0 && writable) {
    if (int rc = query("creating the table",
                       "CREATE TABLE settings("
                       "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID",
                       ignoreRow))
      return rc;
    tables = 1;
  }
  if (tables == 0) {  // a read-only file without the table holds no settings
    sqlite3_busy_timeout(db_, 0);
    return SQLITE_OK;
  }
  std::string columns;
  if (int rc = query("reading the table layout", "PRAGMA table_info(settings)",
                     [&](sqlite3_stmt* st) { columns += columnText(st, 1) + ","; }))
    return rc;
  if (columns != "key,type,value,") {
    why = "unexpected table layout (" + columns + ")";
    return SQLITE_CORRUPT;
  }

  if (writable) {
    const struct {
      const char* sql;
      sqlite3_stmt** statement;
    } prepared[] = {
        {"INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", &upsert_},
        {"DELETE FROM settings WHERE key = ?1", &erase_},
        {"DELETE FROM settings", &eraseAll_},
        {"BEGIN IMMEDIATE", &begin_},
        {"COMMIT", &commit_},
        {"ROLLBACK", &rollback_},
    };
    for (const auto& p : prepared) {
      if (int rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.statement, nullptr)) {
        why = std::string("preparing statements: ") + sqlite3_errmsg(db_);
        return rc & 0xff;
      }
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
  // From here on the frame calls in: a lock held by another program queues writes instead.
  sqlite3_busy_timeout(db_, 0);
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

WriteResult SettingsStore::setInt(std::string_view key, int value) {
  if (!fitsSqlite(key)) {
    log::warning("settings store: key too long; not saved");
    return WriteResult::Refused;
  }
  const auto it = cache_.find(key);
  // Unchanged values cost no disk write (some callers save every frame).
  if (it != cache_.end() && it->second.isInt && it->second.intValue == value) return unchanged(it->second);
  Entry& entry = it != cache_.end() ? it->second : slot(key);
  entry.isInt = true;
  entry.intValue = value;
  entry.text.clear();
  entry.stored = false;
  return change(key);
}

WriteResult SettingsStore::setString(std::string_view key, std::string_view value) {
  if (!fitsSqlite(key) || !fitsSqlite(value)) {
    log::warning("settings store: key or value too long; not saved");
    return WriteResult::Refused;
  }
  const auto it = cache_.find(key);
  if (it != cache_.end() && !it->second.isInt && it->second.text == value) return unchanged(it->second);
  Entry& entry = it != cache_.end() ? it->second : slot(key);
  entry.isInt = false;
  entry.intValue = 0;
  entry.text.assign(value);
  entry.stored = false;
  return change(key);
}

WriteResult SettingsStore::setIntsTogether(std::initializer_list<std::pair<std::string_view, int>> values) {
  for (const auto& [key, value] : values)
    if (!fitsSqlite(key)) {
      log::warning("settings store: key too long; nothing saved");
      return WriteResult::Refused;
    }
  for (const auto& [key, value] : values) {
    Entry& entry = slot(key);
    entry.isInt = true;
    entry.intValue = value;
    entry.text.clear();
    entry.stored = false;
  }
  // In memory, or read-only: change() says so without marking anything.
  if (!db_ || readOnly_) return change({});
  // The waiting changes are committed in one transaction: the group lands whole or not at all.
  for (const auto& [key, value] : values) markDirty(key);
  return saveChanges({});
}

WriteResult SettingsStore::deleteKey(std::string_view key) {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return settled();
  cache_.erase(it);
  return change(key);
}

WriteResult SettingsStore::deleteAll() {
  cache_.clear();
  dirtyKeys_.clear();
  if (!db_ || readOnly_) return change({});
  dirtyEraseAll_ = true;
  return saveChanges({});
}

// Where a change that went through stands: on the disk, or in memory as asked, or in memory
// because the file failed.
WriteResult SettingsStore::kept() const {
  if (persistent_) return WriteResult::Saved;
  return memoryByChoice_ ? WriteResult::InMemory : WriteResult::SessionOnly;
}

// A write that changes nothing reports where the value already stands.
WriteResult SettingsStore::unchanged(const Entry& entry) const {
  if (entry.stored) return kept();
  return waitingForLock_ ? WriteResult::Waiting : WriteResult::SessionOnly;
}

WriteResult SettingsStore::settled() const {
  if (waitingForLock_) return WriteResult::Waiting;
  return unsavedChanges() == 0 ? kept() : WriteResult::SessionOnly;
}

WriteResult SettingsStore::change(std::string_view key) {
  if (!db_) return kept();  // cache-only session: nothing further to keep in step
  if (readOnly_) {
    if (!writeFailing_)
      log::warning("settings store: " + path_.string() + " is read-only; " +
                   (key.empty() ? std::string("the change") : "'" + std::string(key) + "'") +
                   " and later changes are kept until the game quits");
    writeFailing_ = true;
    return WriteResult::SessionOnly;
  }
  markDirty(key);
  return saveChanges(key);
}

void SettingsStore::markDirty(std::string_view key) {
  for (const auto& k : dirtyKeys_)
    if (k == key) return;
  dirtyKeys_.emplace_back(key);
}

WriteResult SettingsStore::saveChanges(std::string_view key) {
  if (unsavedChanges() == 0) return settled();
  const std::size_t count = unsavedChanges();
  std::string error;
  const int rc = commitChanges(error);
  if (rc == SQLITE_OK) {
    if (waitingForLock_)
      log::info("settings store: saved " + std::to_string(count) + " change(s) that waited for the lock");
    for (const auto& k : dirtyKeys_)
      if (auto it = cache_.find(k); it != cache_.end()) it->second.stored = true;
    dirtyKeys_.clear();
    dirtyEraseAll_ = false;
    waitingForLock_ = false;
    writeFailing_ = false;
    return kept();
  }
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    if (!waitingForLock_)
      log::warning("settings store: " + path_.string() + " is locked by another program; " + std::to_string(count) +
                   " change(s) wait and are saved as soon as it is free");
    waitingForLock_ = true;
    return WriteResult::Waiting;
  }
  waitingForLock_ = false;
  if (!writeFailing_) {
    const std::string what = key.empty() ? std::string("settings") : "'" + std::string(key) + "'";
    log::warning("settings store: could not save " + what + " (" + error +
                 "); changes are kept until the game quits");
  }
  writeFailing_ = true;
  return WriteResult::SessionOnly;
}

// Writes every unsaved change in one transaction: all of them or none.
int SettingsStore::commitChanges(std::string& error) {
  auto run = [&](sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW && error.empty()) error = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc & 0xff;
  };
  if (int rc = run(begin_)) return rc;
  int rc = dirtyEraseAll_ ? run(eraseAll_) : SQLITE_OK;
  for (std::size_t i = 0; rc == SQLITE_OK && i < dirtyKeys_.size(); ++i) {
    const std::string& key = dirtyKeys_[i];
    const auto it = cache_.find(key);
    if (it == cache_.end()) {
      sqlite3_bind_text(erase_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = run(erase_);
      continue;
    }
    const Entry& entry = it->second;
    sqlite3_bind_text(upsert_, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (entry.isInt) {
      sqlite3_bind_text(upsert_, 2, kTypeInt, -1, SQLITE_STATIC);
      sqlite3_bind_int(upsert_, 3, entry.intValue);
    } else {
      sqlite3_bind_text(upsert_, 2, kTypeString, -1, SQLITE_STATIC);
      sqlite3_bind_text(upsert_, 3, textData(entry.text), static_cast<int>(entry.text.size()), SQLITE_STATIC);
    }
    rc = run(upsert_);
  }
  if (rc == SQLITE_OK) rc = run(commit_);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) run(rollback_);
  if (rc == SQLITE_OK) persistToPage();
  return rc;
}

}  // namespace eng
