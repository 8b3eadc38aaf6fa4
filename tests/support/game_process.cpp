/*
 * Starts the game as a child process with its three standard streams bound to files in the given
 * directory, waits for it, and reads the output files back once it is gone. Using files instead of
 * pipes means the child can't block on a full pipe while the parent only waits.
 */
#include "tests/support/game_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace eng::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "breachline-run-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable string. On failure path_ stays empty
  // and the destructor removes nothing.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

fs::path gameExecutable() {
  if (const char* dir = std::getenv("BREACHLINE_TEST_BINARY_DIR")) return fs::path(dir) / "breachline";
  std::error_code ec;
  // Two levels up from the running test program: /b/tests/unit gives /b/breachline.
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "breachline";
}

GameRun runGame(const std::vector<std::string>& args, const std::string& script, const fs::path& dir,
                int timeoutSeconds) {
  GameRun r;
  const fs::path in = dir / "script.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
  // The temporary stream is closed at the end of the statement, so the script is fully written
  // before the child opens it.
  std::ofstream(in) << script;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string exe = gameExecutable().string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The status is still -1 here, as it also is after a run that a signal ended by itself.
  if (rc != 0) return r;
  int status = 0;
  if (timeoutSeconds <= 0) {
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means the child was still running at the deadline. The second waitpid collects it after
    // the kill, so no zombie is left.
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.status = kGameTimedOut;
    } else if (done == pid && WIFEXITED(status)) {
      r.status = WEXITSTATUS(status);
    }
  }
  auto slurp = [](const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

}  // namespace eng::testing
