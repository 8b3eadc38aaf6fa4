#pragma once
// The real game executable run as a separate process with a console script on its standard
// input, in a fresh data directory: how the end-to-end tests play the game.
#include <filesystem>
#include <string>
#include <vector>

namespace eng::testing {

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct GameRun {
  int status = -1;  // the exit status; -1 when the game could not be run
  std::string out, err;
};

// The built executable (beside the test programs' build directory).
std::filesystem::path gameExecutable();

// The status of a run killed because it had not ended in time.
inline constexpr int kGameTimedOut = -2;

// Runs the executable with `args` and the script on standard input, its files in `dir`; waits
// for it to end, or kills it after `timeoutSeconds` (0: waits as long as it takes).
GameRun runGame(const std::vector<std::string>& args, const std::string& script, const std::filesystem::path& dir,
                int timeoutSeconds = 0);
inline GameRun runGame(const std::vector<std::string>& args, const std::string& script, const ScratchDir& dir) {
  return runGame(args, script, dir.path());
}

}  // namespace eng::testing
