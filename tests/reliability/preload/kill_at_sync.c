/* Preloaded into the game by the crash-injection test. Every commit of the settings store ends
 * in a sync (fsync or fdatasync) after its writes; with BREACHLINE_KILL_AT_SYNC=N the Nth sync
 * call of the process kills it with SIGKILL instead, so a run can be stopped at each commit
 * boundary in turn: the commit whose sync it was is written, and nothing after it.
 * BREACHLINE_SYNC_COUNT_FILE names a file that gets the number of sync calls when the process
 * exits normally. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long syncCalls = 0;

static void counted(void) {
  static long limit = -1;
  if (limit < 0) {
    const char* v = getenv("BREACHLINE_KILL_AT_SYNC");
    limit = v ? strtol(v, NULL, 10) : 0;
  }
  if (++syncCalls == limit) kill(getpid(), SIGKILL);
}

int fsync(int fd) {
  static int (*real)(int) = NULL;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  counted();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int) = NULL;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  counted();
  return real(fd);
}

__attribute__((destructor)) static void reportSyncCalls(void) {
  const char* path = getenv("BREACHLINE_SYNC_COUNT_FILE");
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  const int n = snprintf(text, sizeof text, "%ld\n", syncCalls);
  if (n > 0 && write(fd, text, (size_t)n) < 0) { /* nothing to do: the test reads no count */ }
  close(fd);
}
