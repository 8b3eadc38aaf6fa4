#pragma once
// The settings file as the tests see it from outside the game: SQLite's own integrity check,
// every row, and files made to order (a good store, damaged ones).
#include <filesystem>
#include <map>
#include <string>

namespace reliability {

namespace fs = std::filesystem;

inline constexpr const char* kSettingsFile = "settings.sqlite3";

// "ok", "missing" when there is no file, or SQLite's complaint.
std::string integrityCheck(const fs::path& file);

// Every row as key -> value text (integers in decimal); empty when unreadable.
std::map<std::string, std::string> storedRows(const fs::path& file);

// Writes a store the way the game does, integers and strings by key.
void writeStore(const fs::path& file, const std::map<std::string, int>& ints,
                const std::map<std::string, std::string>& strings = {});

std::string readBytes(const fs::path& file);
void writeBytes(const fs::path& file, const std::string& bytes);

// The 1-based number of the first page (of `pageSize` bytes) holding `text`; 0 if none.
int pageHolding(const std::string& bytes, const std::string& text, std::size_t pageSize = 4096);

}  // namespace reliability
