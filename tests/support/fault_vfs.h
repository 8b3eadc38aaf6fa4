#pragma once
// A SQLite file system over the default one, for tests that make the disk misbehave: files that
// open read-only (a read-only folder or mount, even for root), writes that fail as on a full
// disk, a record of files written but not yet synced (what a power cut would take back), and a
// count of the busy handler's sleeps (time a caller spent waiting for a lock). It is the default
// while it lives, so the code under test needs no hook; only files whose path contains the
// target fragment are affected.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace eng::testing {

class FaultVfs {
 public:
  explicit FaultVfs(std::string target);
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Opening a target file read-write opens it read-only; a missing one cannot be created.
  bool readOnly = false;
  // Every write to a target file fails with SQLITE_FULL and changes nothing.
  bool diskFull = false;

  // Target files (their full paths) written or truncated since their last sync.
  std::vector<std::string> unsyncedFiles() const;
  int sleeps() const { return sleeps_; }
  int failedWrites() const { return failedWrites_; }

  struct FileState {
    std::string name;
    bool target = false;
    bool unsynced = false;
  };

 private:
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
  static int sleep(sqlite3_vfs* vfs, int microseconds);

  friend struct FaultFileAccess;
  std::string target_;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* base_ = nullptr;
  std::vector<FileState> files_;
  int sleeps_ = 0;
  int failedWrites_ = 0;
};

}  // namespace eng::testing
