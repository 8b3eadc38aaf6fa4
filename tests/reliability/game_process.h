#pragma once
// Runs the real game executable for the reliability tests: with a script on standard input, a
// time limit after which a run counts as hung, an optional SIGKILL at a given moment, and the
// faults that need a process of their own (a file-size limit standing in for a full disk, or
// running as an unprivileged user so that file permissions hold even when the tests run as
// root). Output is read through pipes as it comes, so nothing is lost to a kill.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

namespace fs = std::filesystem;

// <build>/breachline: the build the tests belong to (sanitized builds test the sanitized game).
fs::path gameExecutable();

// A run count: the environment variable's value when it is a positive number, else `ciCount`.
int countFromEnv(const char* name, int ciCount);
// The base seed of the seeded tests ($BREACHLINE_RELIABILITY_SEED, else a fixed one).
std::uint64_t baseSeed();

struct GameRun {
  std::vector<std::string> args;  // after the program name
  std::string input;              // standard input (the script, with --script -)
  double timeoutSeconds = 120;    // then the run is killed and reported as hung
  std::optional<double> killAfterSeconds;       // SIGKILL this long after the start
  std::optional<std::uint64_t> fileSizeLimit;   // RLIMIT_FSIZE: no file may grow beyond it
  bool unprivileged = false;                    // as "nobody" when started as root
  std::vector<std::string> env;                 // NAME=value entries added to (or replacing) ours
  // Called with each complete line of standard output as it arrives.
  std::function<void(const std::string& line)> onLine;
};

struct GameResult {
  bool started = false;
  bool exited = false;  // exit() rather than a signal
  int exitStatus = -1;
  int signal = 0;       // the signal that ended it
  bool killedByUs = false;
  bool hung = false;
  std::string out, err;
  double seconds = 0;   // wall time from start to end
  std::string describe() const;
};

GameResult runGame(const GameRun& run);

// Whether runs as "nobody" can work here: root can drop to it, and it may run the executable.
// Empty when they can; else why not.
std::string unprivilegedUnavailable();
// uid/gid that unprivileged runs use (the current ones when not root).
uid_t unprivilegedUid();
gid_t unprivilegedGid();

// A directory under the system's temporary directory that every user may enter, removed with
// all it holds.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& label);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace reliability
