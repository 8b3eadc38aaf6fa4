#pragma once
// Reading what is still readable out of a damaged settings file. First through SQLite (which
// sees the write-ahead log too); when that stops at a damaged page, by decoding the file's
// b-tree pages directly, entry by entry, so that one bad page costs only the entries on it that
// no longer decode. The damaged file is only read, never written.
#include <filesystem>
#include <string>
#include <vector>

namespace eng::store {

struct SalvagedRow {
  std::string key;
  bool isInt = false;
  int intValue = 0;
  std::string text;
};

struct SalvageReport {
  std::vector<SalvagedRow> rows;  // one per key, in key order
  // Entries found on the damaged pages but not readable; the keys of those whose key still
  // decodes.
  int lostEntries = 0;
  std::vector<std::string> lostKeys;
  // Pages of the table that no longer read as such: whatever they held is lost.
  std::vector<unsigned> lostPages;
  // SQLite read the whole table without an error, so nothing was lost.
  bool complete = false;
  // The file is a database this code can read page by page at all.
  bool readable = false;
  // The header's page size was damaged: the file was read with pages of this size (0: it was not).
  unsigned pageSizeRepaired = 0;
};

SalvageReport salvageSettings(const std::filesystem::path& file);

}  // namespace eng::store
