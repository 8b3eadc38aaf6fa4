/*
 * Stores progression events and turns them into JSON lines for an optional log file. Each event
 * goes into memory first; if a file is open, its line is then built in a reused buffer, written
 * and flushed. A failed write closes the file, after which events go to memory alone until
 * openFile succeeds again. Names pass through the escaper, which checks UTF-8 sequence by
 * sequence.
 */
#include "platform/services/analytics.h"

#include <cerrno>
#include <cstring>

#include "platform/base/log.h"

namespace eng {
namespace {
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 (no overlongs, surrogates or
// code points past U+10FFFF).
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    // For example, ED A0 80 would encode the surrogate U+D800 and is refused because A0 is above
    // 9F.
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}
}  // namespace

Analytics::~Analytics() { closeFile(); }

const char* Analytics::statusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "start";
}

void Analytics::appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '"' || b == '\\') {
        out += '\\';
        out += static_cast<char>(b);
      } else if (b < 0x20 || b == 0x7f) {
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0x0f];
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    const std::size_t n = utf8Length(text, i);
    if (n == 0) {
      // Skips a single byte, so valid text after a broken sequence survives: E2 82 41 gives two
      // replacements and then "A".
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
}

std::string Analytics::jsonEscape(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

void Analytics::appendJsonLine(std::string& out, const ProgressionEvent& event, std::uint64_t seq) {
  out += "{\"event\":\"progression\",\"status\":\"";
  out += statusName(event.status);
  out += "\",\"name\":\"";
  appendEscaped(out, event.name);
  out += "\",\"score\":";
  out += std::to_string(event.score);
  out += ",\"seq\":";
  out += std::to_string(seq);
  out += '}';
}

std::string Analytics::jsonLine(const ProgressionEvent& event, std::uint64_t seq) {
  std::string out;
  appendJsonLine(out, event, seq);
  return out;
}

void Analytics::progression(ProgressionStatus status, std::string_view name, int score) {
  events_.push_back({status, std::string(name), score});
  if (!file_) return;
  line_.clear();
  // The sequence number is the event's count in memory, starting at 1. Events recorded before the
  // file was opened count too: after three of them, the first line written has seq 4.
  appendJsonLine(line_, events_.back(), events_.size());
  line_ += '\n';
  // The flush is part of the test because fwrite may only fill the stream's buffer, leaving a full
  // disk unnoticed until then.
  if (std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size() || std::fflush(file_) != 0) {
    log::warning("analytics: could not write to " + filePath_.string() + " (" + std::strerror(errno) +
                 "); recording in memory only");
    // Comes after the warning, since closing clears the path that the message names.
    closeFile();
  }
}

bool Analytics::openFile(const std::filesystem::path& path) {
  // The previous file is closed even if opening the new one then fails.
  closeFile();
  std::error_code ec;
  // The error code is not examined: if the directory is missing, the fopen below fails and reports
  // it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // "a+": writes always append, and the last byte can be read to mend a line cut off by a crash.
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "a+e");
  if (!f) {
    const std::string why = path.empty() ? "no path" : std::strerror(errno);
    log::warning("analytics: cannot open " + path.string() + " (" + why + "); recording in memory only");
    return false;
  }
  // On an empty file the seek before the start fails, so no newline is added.
  const bool cutOff = std::fseek(f, -1, SEEK_END) == 0 && std::fgetc(f) != '\n';
  std::fseek(f, 0, SEEK_END);  // a read must be followed by a seek before writing
  if (cutOff) {
    // Ends the partial line, so the next event starts on a line of its own.
    std::fputc('\n', f);
    std::fflush(f);
  }
  file_ = f;
  filePath_ = path;
  return true;
}

// Can be called repeatedly, with or without an open file; the null pointer is what tells
// progression to skip writing.
void Analytics::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  filePath_.clear();
}

}  // namespace eng
