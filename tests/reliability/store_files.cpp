/*
 * Inspects and prepares settings files for the tests. The reading side opens the database through
 * SQLite directly, so its answers don't rely on the game's own store, while writeStore goes
 * through SettingsStore to get a file laid out as the game would. The byte helpers work below
 * both, for finding a page and damaging it.
 */
#include "tests/reliability/store_files.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "platform/base/log.h"
#include "platform/store/settings_store.h"

namespace reliability {

std::string integrityCheck(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return "missing";
  sqlite3* db = nullptr;
  std::string result;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle that carries the message; it is null when memory
    // for it ran out.
    result = db ? sqlite3_errmsg(db) : "cannot open";
  } else {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        if (!result.empty()) result += "; ";
        result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
    }
    // No row at all means that the statement could not be prepared or stepped, so the error text
    // stands in. It must be read before the handle is closed.
    if (result.empty()) result = sqlite3_errmsg(db);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

std::map<std::string, std::string> storedRows(const fs::path& file) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

void writeStore(const fs::path& file, const std::map<std::string, int>& ints,
                const std::map<std::string, std::string>& strings) {
  const bool echo = eng::log::echo();
  eng::log::setEcho(false);
  {
    // The inner block destroys the store before echo is restored, so whatever it logs while
    // closing stays quiet too.
    eng::SettingsStore store(file);
    for (const auto& [k, v] : ints) store.setInt(k, v);
    for (const auto& [k, v] : strings) store.setString(k, v);
  }
  eng::log::setEcho(echo);
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Each page is searched by itself, so text that straddles two pages is not found. With 4096-byte
// pages, text at byte 5000 lies in p = 1 and gives 2.
int pageHolding(const std::string& bytes, const std::string& text, std::size_t pageSize) {
  for (std::size_t p = 0; p * pageSize < bytes.size(); ++p)
    if (std::string_view(bytes).substr(p * pageSize, pageSize).find(text) != std::string_view::npos)
      return static_cast<int>(p) + 1;
  return 0;
}

}  // namespace reliability
