/*
 * Passes links to the desktop, reports build constants and percent-encodes text. Both opening
 * paths first ask links::problem, and a refused link is logged in escaped form and goes no
 * further. openUrl then runs launcher_ if one is set and records the link in openedUrls_ only if
 * that did not fail.
 */
#include "platform/services/device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "build_config.h"
#include "link_check.h"
#include "platform/base/log.h"

extern char** environ;

namespace eng {
namespace {
// Counts link bytes before escaping: printable may turn each into three characters, so 200 bytes
// can log as 600 plus "...".
constexpr std::size_t kLoggedUrlLength = 200;

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool Device::isOpenableUrl(std::string_view url) { return links::problem(url) == nullptr; }

bool Device::openUrl(std::string_view url) {
  if (const char* why = links::problem(url)) {
    log::warning("device: refused to open \"" + links::printable(url, kLoggedUrlLength) + "\" (" + why + ")");
    return false;
  }
  std::string link(url);
  // With no launcher set, the link is still recorded and the call returns true.
  if (launcher_ && !launcher_(link)) {
    log::warning("device: could not open " + link);
    return false;
  }
  openedUrls_.push_back(std::move(link));
  return true;
}

bool Device::launchWithXdgOpen(const std::string& url) {
  if (const char* why = links::problem(url)) {
    log::warning("device: refused to open \"" + links::printable(url, kLoggedUrlLength) + "\" (" + why + ")");
    return false;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The browser must not read the game's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    log::warning("device: could not start xdg-open: " + std::string(std::strerror(rc)));
    return false;
  }
  // Reaps the child so it does not stay a zombie, without blocking the caller; pid is captured by
  // value because the thread outlives this call.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

const char* Device::applicationId() { return build::kApplicationId; }
const char* Device::productName() { return build::kProductName; }
const char* Device::version() { return build::kVersion; }

std::string Device::escapeUrl(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex;
    // unsigned, it gives %C3.
    const auto b = static_cast<unsigned char>(c);
    if (isAsciiAlpha(c) || isAsciiDigit(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    }
  }
  return out;
}

}  // namespace eng
