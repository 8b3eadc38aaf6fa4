/*
 * Starts the game as a child process with its three standard streams on pipes, then runs one poll
 * loop that feeds the script, collects output and enforces the time limits until the child is
 * reaped. Everything the child needs, from arguments and environment to user ids, is prepared
 * before the fork. A closed descriptor is marked by -1, and that mark tells the loop which streams
 * are finished. The helpers around it find the executable, read test settings from the environment
 * and provide temporary directories.
 */
#include "tests/reliability/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace reliability {

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

fs::path gameExecutable() {
  if (const char* dir = std::getenv("BREACHLINE_TEST_BINARY_DIR")) return fs::path(dir) / "breachline";
  std::error_code ec;
  // Two levels up from the running test: /b/tests/t gives /b/breachline. If the link can't be
  // read, the result is the relative path "breachline".
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "breachline";
}

int countFromEnv(const char* name, int ciCount) {
  if (const char* v = std::getenv(name)) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The whole text must be a number: "12x" stops at 'x' and falls back to ciCount, as do "0",
    // "-3" and an empty value.
    if (end && *end == '\0' && n > 0 && n < 100000000) return static_cast<int>(n);
  }
  return ciCount;
}

std::uint64_t baseSeed() {
  if (const char* v = std::getenv("BREACHLINE_RELIABILITY_SEED")) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (end && *end == '\0') return n;
  }
  return 20240619;
}

std::string GameResult::describe() const {
  if (!started) return "did not start";
  // The order matters: a run killed here also ended by a signal, so the reason for the kill is
  // tested first.
  std::string s = hung ? "hung, killed" : killedByUs ? "killed by the test" : exited ? "exit " + std::to_string(exitStatus)
                                                                                      : "died of signal " + std::to_string(signal);
  s += " after " + std::to_string(seconds) + " s";
  return s;
}

// Looked up once: runs may be started from several threads at a time.
uid_t unprivilegedUid() {
  static const uid_t uid = [] {
    if (::geteuid() != 0) return ::geteuid();
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : uid_t{65534};
  }();
  return uid;
}

gid_t unprivilegedGid() {
  static const gid_t gid = [] {
    if (::geteuid() != 0) return ::getegid();
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : gid_t{65534};
  }();
  return gid;
}

// Tries a real run, because only executing the game as that user shows whether its path can be
// reached.
std::string unprivilegedUnavailable() {
  if (::geteuid() != 0) return {};
  if (!::getpwnam("nobody")) return "no user 'nobody' to run as";
  GameRun probe;
  probe.args = {"--help"};
  probe.unprivileged = true;
  probe.timeoutSeconds = 60;
  const GameResult r = runGame(probe);
  if (!r.exited || r.exitStatus != 0) return "the game does not run as 'nobody' here (" + r.describe() + ")";
  return {};
}

// Blocks until the child is reaped. A failed pipe or fork leaves started false, but a failed exec
// counts as started and shows as exit status 127. onLine is called on this thread from inside the
// loop, so a slow callback also delays the time checks.
GameResult runGame(const GameRun& run) {
  GameResult result;
  const std::string exe = gameExecutable().string();
  std::vector<std::string> args{exe};
  args.insert(args.end(), run.args.begin(), run.args.end());
  // These pointers refer into the strings of args, which must stay unchanged until the fork.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const uid_t uid = unprivilegedUid();
  const gid_t gid = unprivilegedGid();
  const bool dropPrivileges = run.unprivileged && ::geteuid() == 0;

  // The environment is made before the fork: the child only calls exec.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Compared by name only: "HOME=/x" in run.env drops the inherited "HOME=/root", so the game
    // sees one value.
    const bool replaced = std::any_of(run.env.begin(), run.env.end(),
                                      [&](const std::string& x) { return x.substr(0, x.find('=')) == name; });
    if (!replaced) envStrings.push_back(entry);
  }
  envStrings.insert(envStrings.end(), run.env.begin(), run.env.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Close-on-exec keeps these descriptors out of games started by other threads; a stray copy of a
  // write end would hold back end-of-file. The dup2 copies on 0, 1 and 2 don't carry the flag.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return result;

  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Both the limit and the ignored signal survive exec, so they apply to the game itself.
    if (run.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
      const rlimit limit{*run.fileSizeLimit, *run.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (dropPrivileges) {
      // Groups go first: after setuid the process no longer has the right to change them.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // The parent must drop its copies of the child's ends, or its reads would never reach
  // end-of-file.
  result.started = true;
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  int inFd = in[1], outFd = out[0], errFd = err[0];
  ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  // Input is written without blocking, in pieces, so a long script can't deadlock against a game
  // that waits for its output to be read.
  std::size_t written = 0;
  if (run.input.empty()) closeFd(inFd);

  std::string pending;  // stdout not yet ended by a newline
  auto readInto = [&](int& fd, std::string& sink, bool lines) {
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) closeFd(fd);
      return;
    }
    sink.append(buf, static_cast<std::size_t>(n));
    if (!lines || !run.onLine) return;
    pending.append(buf, static_cast<std::size_t>(n));
    // A read can split a line: "ab" followed by "c\nde" delivers "abc" and keeps "de" for later.
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      run.onLine(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
  };

  int status = 0;
  bool reaped = false;
  while (!reaped) {
    const double now = since(t0);
    // Either flag stops further kills, so a run is reported as killed or hung, not both.
    if (!result.killedByUs && !result.hung) {
      if (run.killAfterSeconds && now >= *run.killAfterSeconds) {
        ::kill(pid, SIGKILL);
        result.killedByUs = true;
      } else if (now >= run.timeoutSeconds) {
        ::kill(pid, SIGKILL);
        result.hung = true;
      }
    }
    pollfd fds[3];
    int count = 0;
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    double wait = 0.05;
    // Wakes in time for the planned kill: at 0.98 s with a kill due at 1.00 s, it waits 0.02 s
    // instead of 0.05 s.
    if (run.killAfterSeconds && !result.killedByUs) wait = std::min(wait, std::max(0.0, *run.killAfterSeconds - now));
    if (count > 0) {
      ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(wait * 1000));
      for (int i = 0; i < count; ++i) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == outFd) readInto(outFd, result.out, true);
        else if (fds[i].fd == errFd) readInto(errFd, result.err, false);
        else if (fds[i].fd == inFd) {
          const ssize_t n = ::write(inFd, run.input.data() + written, run.input.size() - written);
          if (n > 0) written += static_cast<std::size_t>(n);
          if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == run.input.size()) closeFd(inFd);
        }
      }
    } else {
      ::usleep(static_cast<useconds_t>(wait * 1e6) + 100);
    }
    // Reaped only once the output is drained, so the last lines are never lost.
    if (outFd < 0 && errFd < 0) {
      reaped = ::waitpid(pid, &status, 0) == pid;
    } else if (result.killedByUs || result.hung) {
      // Doesn't block, so the pipes are still served while the killed process is going down.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        while (outFd >= 0) readInto(outFd, result.out, true);
        while (errFd >= 0) readInto(errFd, result.err, false);
      }
    }
  }
  closeFd(inFd);
  closeFd(outFd);
  closeFd(errFd);
  // Output that ended without a newline, as after a kill, is still delivered as a last line.
  if (!pending.empty() && run.onLine) run.onLine(pending);
  result.seconds = since(t0);
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

// mkdtemp fills in the pattern in place and creates the directory for its owner only, hence the
// chmod. On failure path_ stays empty and the destructor does nothing.
ScratchDir::ScratchDir(const std::string& label) {
  std::string pattern = (fs::temp_directory_path() / ("breachline-" + label + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) {
    path_ = pattern;
    ::chmod(path_.c_str(), 0777);  // unprivileged runs work inside it too
  }
}

// Each directory gets its permissions before the iterator steps into it, so locked subdirectories
// can be entered. Errors go to ec rather than being thrown from a destructor.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (path_.empty()) return;
  // Undo permission games so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0777 : 0666);
  fs::remove_all(path_, ec);
}

}  // namespace reliability
