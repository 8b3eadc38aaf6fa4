#pragma once
// Device services: vibration, opening web and mail links, quitting, and the product's identity.
// Headless, nothing leaves the process: vibrations are counted and opened links recorded, unless
// a launcher is set. Links never go through a shell; only http, https and mailto are opened.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Device {
 public:
  // Hands an already checked link to the system; returns whether it was handed over.
  using Launcher = std::function<bool(const std::string& url)>;

  void vibrate() { ++vibrations_; }
  int vibrationCount() const { return vibrations_; }

  // Refuses (with a warning saying why, returning false) anything but a well-formed http, https
  // or mailto link: RFC 3986 syntax in valid UTF-8, no control, bidirectional formatting or
  // invisible characters (escaped or not), no space of any kind, no backslash, a plain host
  // name, dotted quad or IP literal without user information, and for mailto only addresses
  // with a subject and a body.
  bool openUrl(std::string_view url);
  // Links opened so far, in order (whether headless or through the launcher).
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  // An empty launcher restores the headless record-only behaviour.
  void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  // Desktop launcher: runs xdg-open with the link as its only argument (posix_spawnp, no shell)
  // and reaps it in the background so the frame never waits for the browser.
  static bool launchWithXdgOpen(const std::string& url);
  static bool isOpenableUrl(std::string_view url);

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  static const char* applicationId();
  static const char* productName();
  static const char* version();

  // Form encoding of UTF-8 bytes: space -> "+", A-Z a-z 0-9 and "-_.*" kept, every other byte
  // %XX in upper-case hex.
  static std::string escapeUrl(std::string_view text);

 private:
  int vibrations_ = 0;
  bool quitRequested_ = false;
  std::vector<std::string> openedUrls_;
  Launcher launcher_;
};

}  // namespace eng
