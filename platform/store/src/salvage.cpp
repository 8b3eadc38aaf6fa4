#include "salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace eng::store {
namespace fs = std::filesystem;

namespace {
// A settings file holds a few kilobytes; anything beyond this is not read for salvage.
constexpr std::uintmax_t kMaxSalvageBytes = 64u << 20;
constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero

// Rows of the settings table: a text key, "int" with a whole number or "string" with a text.
std::optional<SalvagedRow> makeRow(std::string key, std::string_view type, std::optional<std::int64_t> number,
                                   std::optional<std::string> text) {
  SalvagedRow row;
  row.key = std::move(key);
  if (type == "int" && number && *number >= INT_MIN && *number <= INT_MAX) {
    row.isInt = true;
    row.intValue = static_cast<int>(*number);
    return row;
  }
  if (type == "string" && text) {
    row.text = std::move(*text);
    return row;
  }
  return std::nullopt;
}

// --- through SQLite --------------------------------------------------------------------------

// Reads rows in key order until the first error; returns whether the whole table was read.
bool readTable(sqlite3* db, std::map<std::string, SalvagedRow>& rows) {
  bool complete = false;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &st, nullptr) == SQLITE_OK) {
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [&](int column) -> std::optional<std::string> {
          if (sqlite3_column_type(st, column) != SQLITE_TEXT) return std::nullopt;
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
          return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
        };
        auto key = text(0);
        auto type = text(1);
        std::optional<std::int64_t> number;
        if (sqlite3_column_type(st, 2) == SQLITE_INTEGER) number = sqlite3_column_int64(st, 2);
        if (!key || !type) continue;
        if (auto row = makeRow(*key, *type, number, text(2))) rows.insert_or_assign(row->key, std::move(*row));
      }
      complete = rc == SQLITE_DONE;
    }
    sqlite3_finalize(st);
  }
  return complete;
}

bool readWithSqlite(const fs::path& file, std::map<std::string, SalvagedRow>& rows) {
  sqlite3* db = nullptr;
  bool complete = false;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    complete = readTable(db, rows);
  }
  sqlite3_close_v2(db);
  return complete;
}

// The page sizes SQLite allows (the game's own first), and how the header's two bytes at offset
// 16 hold them.
constexpr unsigned kPageSizes[] = {4096, 512, 1024, 2048, 8192, 16384, 32768, 65536};
bool allowedPageSize(unsigned size) {
  return std::find(std::begin(kPageSizes), std::end(kPageSizes), size) != std::end(kPageSizes);
}

std::uint32_t headerWord(const std::string& bytes, std::size_t at) {
  if (bytes.size() < at + 4) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

unsigned headerPageSize(const std::string& bytes) {
  if (bytes.size() < 18) return 0;
  const unsigned v = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  return v == 1 ? 65536u : v;
}

// The page sizes other than the header's to read the file with, when the header's looks damaged:
// it is not one SQLite allows, or the header's page count says the file has another size. Where
// the header's page count holds (it is kept since the last change), only a size that it and the
// file's length agree on: a larger size could read a lone leaf page as the whole table.
std::vector<unsigned> otherPageSizes(const std::string& bytes) {
  std::vector<unsigned> sizes;
  if (bytes.size() < 100 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return sizes;
  const unsigned stated = headerPageSize(bytes);
  const std::uint64_t pages = headerWord(bytes, 28);
  const bool countHolds = pages > 0 && headerWord(bytes, 92) == headerWord(bytes, 24);
  auto fits = [&](unsigned size) { return pages * size == bytes.size(); };
  if (allowedPageSize(stated) && (!countHolds || fits(stated))) return sizes;
  for (unsigned size : kPageSizes)
    if (size != stated && (!countHolds || fits(size))) sizes.push_back(size);
  return sizes;
}

// The file's bytes read by SQLite as if its header gave `pageSize`: a damaged page-size field
// makes SQLite refuse a file whose pages are all intact.
bool readWithPageSize(std::string bytes, unsigned pageSize, std::map<std::string, SalvagedRow>& rows) {
  if (bytes.size() < 100) return false;
  bytes[16] = static_cast<char>(pageSize == 65536 ? 0 : pageSize >> 8);
  bytes[17] = static_cast<char>(pageSize == 65536 ? 1 : pageSize & 0xff);
  // Read-only, and the header's own journal mode left aside (no log beside an in-memory copy).
  bytes[18] = bytes[19] = 1;
  sqlite3* db = nullptr;
  bool complete = false;
  std::map<std::string, SalvagedRow> found;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                          static_cast<sqlite3_int64>(bytes.size()), static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_READONLY) == SQLITE_OK)
    complete = readTable(db, found);
  sqlite3_close_v2(db);
  if (complete) rows.merge(found);
  return complete;
}

// --- page by page ----------------------------------------------------------------------------

class Pages {
 public:
  // With pages of `pageSize` bytes, whatever the header says.
  Pages(const std::string& bytes, unsigned pageSize)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()), pageSize_(pageSize) {}

  // Reads the header; false when this is not a database this code can decode.
  bool init() {
    if (size_ < 100 || std::memcmp(data_, kMagic, sizeof kMagic) != 0) return false;
    if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)) != 0) return false;
    if (data_[20] > pageSize_ - 480) return false;
    usable_ = pageSize_ - data_[20];
    if (be32(56) > 1) return false;  // only UTF-8 is ever written
    pageCount_ = static_cast<std::uint32_t>(size_ / pageSize_);
    markFreePages();
    return true;
  }

  // Every entry on the index b-tree pages (the settings table is the file's only one).
  void decode(std::map<std::string, SalvagedRow>& rows, SalvageReport& report) const {
    std::vector<std::uint32_t> children;  // pages that interior pages point to
    for (std::uint32_t page = 1; page <= pageCount_; ++page) {
      if (free_[page]) continue;
      const std::size_t base = static_cast<std::size_t>(page - 1) * pageSize_;
      const std::size_t header = base + (page == 1 ? 100 : 0);
      const unsigned char type = data_[header];
      if (type != 0x0a && type != 0x02) continue;  // leaf and interior pages of an index b-tree
      const bool interior = type == 0x02;
      const std::size_t cellCount = be16(header + 3);
      const std::size_t pointers = header + (interior ? 12 : 8);
      const std::size_t end = base + usable_;
      if (pointers + 2 * cellCount > end) {
        report.lostEntries += 1;  // a cell count that cannot be right: at least one entry is gone
        continue;
      }
      if (interior) children.push_back(be32(header + 8));
      for (std::size_t i = 0; i < cellCount; ++i) {
        const std::size_t cell = base + be16(pointers + 2 * i);
        if (cell < pointers + 2 * cellCount || cell + 4 > end) {
          report.lostEntries += 1;
          continue;
        }
        if (interior) children.push_back(be32(cell));
        decodeCell(cell + (interior ? 4 : 0), end, rows, report);
      }
    }
    std::sort(children.begin(), children.end());
    children.erase(std::unique(children.begin(), children.end()), children.end());
    for (std::uint32_t child : children) {
      if (child < 2 || child > pageCount_) {
        if (child > pageCount_) report.lostPages.push_back(child);  // cut off the end of the file
        continue;
      }
      const unsigned char type = data_[static_cast<std::size_t>(child - 1) * pageSize_];
      if (type != 0x0a && type != 0x02) report.lostPages.push_back(child);
    }
  }

 private:
  std::uint32_t be16(std::size_t at) const { return at + 2 <= size_ ? (data_[at] << 8) | data_[at + 1] : 0; }
  std::uint32_t be32(std::size_t at) const {
    if (at + 4 > size_) return 0;
    return (std::uint32_t(data_[at]) << 24) | (std::uint32_t(data_[at + 1]) << 16) |
           (std::uint32_t(data_[at + 2]) << 8) | data_[at + 3];
  }

  // SQLite's variable-length integer; false when it runs past `end`.
  bool varint(std::size_t& at, std::size_t end, std::uint64_t& v) const {
    v = 0;
    for (int i = 0; i < 9; ++i) {
      if (at >= end) return false;
      const unsigned char b = data_[at++];
      if (i == 8) {
        v = (v << 8) | b;
        return true;
      }
      v = (v << 7) | (b & 0x7f);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  // Pages on the freelist hold nothing live; reading them could bring back deleted values.
  void markFreePages() {
    free_.assign(pageCount_ + 1, false);
    std::uint32_t trunk = be32(32);
    for (std::uint32_t hops = 0; trunk >= 1 && trunk <= pageCount_ && !free_[trunk] && hops < pageCount_; ++hops) {
      free_[trunk] = true;
      const std::size_t base = static_cast<std::size_t>(trunk - 1) * pageSize_;
      const std::uint32_t leaves = std::min<std::uint32_t>(be32(base + 4), (usable_ - 8) / 4);
      for (std::uint32_t i = 0; i < leaves; ++i) {
        const std::uint32_t leaf = be32(base + 8 + 4 * i);
        if (leaf >= 1 && leaf <= pageCount_) free_[leaf] = true;
      }
      trunk = be32(base);
    }
  }

  // A cell of an index b-tree: the payload size, then the record (key, type, value).
  void decodeCell(std::size_t at, std::size_t end, std::map<std::string, SalvagedRow>& rows,
                  SalvageReport& report) const {
    std::uint64_t payload = 0;
    if (!varint(at, end, payload)) {
      report.lostEntries += 1;
      return;
    }
    // Payloads beyond this spill to overflow pages, which are not followed.
    const std::uint64_t maxLocal = (std::uint64_t(usable_ - 12) * 64 / 255) - 23;
    const bool spills = payload > maxLocal;
    std::uint64_t local = payload;
    if (spills) {
      // Only the key at the start of a spilled record is read, to name what was lost.
      const std::uint64_t minLocal = (std::uint64_t(usable_ - 12) * 32 / 255) - 23;
      const std::uint64_t k = minLocal + (payload - minLocal) % (usable_ - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    if (local > end - at) {
      report.lostEntries += 1;
      return;
    }
    const std::size_t recordEnd = at + static_cast<std::size_t>(local);

    std::size_t header = at;
    std::uint64_t headerSize = 0;
    if (!varint(header, recordEnd, headerSize) || headerSize > recordEnd - at) {
      report.lostEntries += 1;
      return;
    }
    std::vector<std::uint64_t> serials;
    while (header < at + headerSize && serials.size() < 4) {
      std::uint64_t s = 0;
      if (!varint(header, at + headerSize, s)) break;
      serials.push_back(s);
    }
    std::size_t body = at + static_cast<std::size_t>(headerSize);
    std::optional<std::string> texts[3];
    std::optional<std::int64_t> number;
    bool readable = serials.size() == 3;
    for (std::size_t c = 0; readable && c < 3; ++c) {
      const std::uint64_t s = serials[c];
      if (s >= 13 && s % 2 == 1) {
        const std::uint64_t n = (s - 13) / 2;
        if (n > recordEnd - body) {
          readable = false;
          break;
        }
        texts[c] = std::string(reinterpret_cast<const char*>(data_ + body), static_cast<std::size_t>(n));
        body += static_cast<std::size_t>(n);
      } else if (c == 2 && s == 8) {
        number = 0;
      } else if (c == 2 && s == 9) {
        number = 1;
      } else if (c == 2 && s >= 1 && s <= 6) {
        static constexpr std::size_t kBytes[] = {0, 1, 2, 3, 4, 6, 8};
        const std::size_t n = kBytes[s];
        if (n > recordEnd - body) {
          readable = false;
          break;
        }
        std::uint64_t v = data_[body] & 0x80 ? ~std::uint64_t(0) : 0;  // sign extension
        for (std::size_t k = 0; k < n; ++k) v = (v << 8) | data_[body + k];
        number = static_cast<std::int64_t>(v);
        body += n;
      } else {
        readable = false;
      }
    }
    std::optional<SalvagedRow> row;
    if (readable && !spills && texts[0] && texts[1]) row = makeRow(*texts[0], *texts[1], number, texts[2]);
    if (!row) {
      report.lostEntries += 1;
      if (texts[0] && !rows.count(*texts[0])) report.lostKeys.push_back(*texts[0]);
      return;
    }
    // A key read through SQLite already holds its latest value.
    rows.try_emplace(row->key, std::move(*row));
  }

  const unsigned char* data_;
  std::size_t size_;
  std::uint32_t pageSize_ = 0, usable_ = 0, pageCount_ = 0;
  std::vector<bool> free_;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  if (!in) return bytes;
  std::error_code ec;
  const std::uintmax_t size = std::min(fs::file_size(file, ec), kMaxSalvageBytes);
  if (ec) return bytes;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}
}  // namespace

SalvageReport salvageSettings(const fs::path& file) {
  SalvageReport report;
  std::map<std::string, SalvagedRow> rows;
  report.complete = report.readable = readWithSqlite(file, rows);
  if (!report.complete) {
    const std::string bytes = readFile(file);
    const std::vector<unsigned> others = otherPageSizes(bytes);
    // A damaged page-size field: SQLite reads the file with each size that fits it.
    for (unsigned size : others)
      if (readWithPageSize(bytes, size, rows)) {
        report.complete = report.readable = true;
        report.pageSizeRepaired = size;
        break;
      }
    // Else page by page, with the header's size first and then the others: the one that decodes
    // the most entries is taken.
    const unsigned stated = headerPageSize(bytes);
    std::vector<unsigned> sizes = others;
    if (allowedPageSize(stated)) sizes.insert(sizes.begin(), stated);
    std::optional<std::pair<std::map<std::string, SalvagedRow>, SalvageReport>> best;
    for (std::size_t i = 0; !report.complete && i < sizes.size(); ++i) {
      Pages pages(bytes, sizes[i]);
      if (!pages.init()) continue;
      std::map<std::string, SalvagedRow> found = rows;
      SalvageReport r;
      pages.decode(found, r);
      if (sizes[i] != stated) r.pageSizeRepaired = sizes[i];
      if (!best || found.size() > best->first.size()) best.emplace(std::move(found), std::move(r));
    }
    if (best) {
      rows = std::move(best->first);
      report.readable = true;
      report.lostEntries = best->second.lostEntries;
      report.lostKeys = std::move(best->second.lostKeys);
      report.lostPages = std::move(best->second.lostPages);
      report.pageSizeRepaired = best->second.pageSizeRepaired;
    }
  }
  // A key that decoded on one page and not on another was salvaged after all.
  std::erase_if(report.lostKeys, [&](const std::string& k) { return rows.count(k) > 0; });
  std::sort(report.lostKeys.begin(), report.lostKeys.end());
  report.lostKeys.erase(std::unique(report.lostKeys.begin(), report.lostKeys.end()), report.lostKeys.end());
  report.rows.reserve(rows.size());
  for (auto& [key, row] : rows) report.rows.push_back(std::move(row));
  return report;
}

}  // namespace eng::store
