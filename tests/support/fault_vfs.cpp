/*
 * Puts a layer between SQLite and its default file system that passes calls on and interferes at a
 * few points. Opening a file wraps the real one and adds an entry to the list of files; the file
 * functions then reach that entry through the wrapper to refuse writes or to note what is not yet
 * synced. The fault switches are read at the time of each call, so a test can turn a full disk on
 * and off under an open connection, while read-only mode acts only when a file is opened.
 */
#include "tests/support/fault_vfs.h"

#include <cstring>

namespace eng::testing {

namespace {
// pAppData is set to the FaultVfs in its constructor, which is how the plain C callbacks find
// their object.
FaultVfs* owner(sqlite3_vfs* vfs) { return static_cast<FaultVfs*>(vfs->pAppData); }
}  // namespace

// The wrapped file: our header, then the real file in the same allocation.
struct FaultFile {
  // Must stay the first member: SQLite handles the file as a sqlite3_file*, and the casts rely on
  // both having the same address.
  sqlite3_file base;
  FaultVfs* vfs;
  // An index rather than a pointer, because files_ may move its elements when another file is
  // opened.
  std::size_t index;
  sqlite3_file* real;
};

// FaultVfs names this struct as a friend, so the free functions below reach its private members
// through it.
struct FaultFileAccess {
  static FaultFile& of(sqlite3_file* f) { return *reinterpret_cast<FaultFile*>(f); }
  static sqlite3_file* real(sqlite3_file* f) { return of(f).real; }
  static FaultVfs::FileState& state(sqlite3_file* f) { return of(f).vfs->files_[of(f).index]; }
  static bool failsWrites(sqlite3_file* f) { return state(f).target && of(f).vfs->diskFull; }
  static void countFailedWrite(sqlite3_file* f) { ++of(f).vfs->failedWrites_; }
  static sqlite3_vfs* base(sqlite3_vfs* vfs) { return owner(vfs)->base_; }
};
using A = FaultFileAccess;

namespace {
#define REAL(f) A::real(f)->pMethods

// The entry in files_ stays after the close, so the indexes of other files hold and unsynced data
// is still reported.
int fClose(sqlite3_file* f) { return REAL(f)->xClose(A::real(f)); }
int fRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return REAL(f)->xRead(A::real(f), p, n, at); }
int fWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  // The real file is not touched, so its contents and its unsynced mark stay as they were.
  if (A::failsWrites(f)) {
    A::countFailedWrite(f);
    return SQLITE_FULL;
  }
  const int rc = REAL(f)->xWrite(A::real(f), p, n, at);
  if (rc == SQLITE_OK) A::state(f).unsynced = true;
  return rc;
}
// Truncating still works while diskFull is set; it only marks the file as unsynced.
int fTruncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = REAL(f)->xTruncate(A::real(f), size);
  if (rc == SQLITE_OK) A::state(f).unsynced = true;
  return rc;
}
int fSync(sqlite3_file* f, int flags) {
  const int rc = REAL(f)->xSync(A::real(f), flags);
  // A failed sync leaves the mark, as the data can't be counted as being on the disk.
  if (rc == SQLITE_OK) A::state(f).unsynced = false;
  return rc;
}
int fFileSize(sqlite3_file* f, sqlite3_int64* size) { return REAL(f)->xFileSize(A::real(f), size); }
int fLock(sqlite3_file* f, int level) { return REAL(f)->xLock(A::real(f), level); }
int fUnlock(sqlite3_file* f, int level) { return REAL(f)->xUnlock(A::real(f), level); }
int fCheckReserved(sqlite3_file* f, int* out) { return REAL(f)->xCheckReservedLock(A::real(f), out); }
int fFileControl(sqlite3_file* f, int op, void* arg) { return REAL(f)->xFileControl(A::real(f), op, arg); }
int fSectorSize(sqlite3_file* f) { return REAL(f)->xSectorSize(A::real(f)); }
int fDevice(sqlite3_file* f) { return REAL(f)->xDeviceCharacteristics(A::real(f)); }
int fShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return REAL(f)->xShmMap(A::real(f), region, size, extend, p);
}
int fShmLock(sqlite3_file* f, int offset, int n, int flags) { return REAL(f)->xShmLock(A::real(f), offset, n, flags); }
void fShmBarrier(sqlite3_file* f) { REAL(f)->xShmBarrier(A::real(f)); }
int fShmUnmap(sqlite3_file* f, int deleteFlag) { return REAL(f)->xShmUnmap(A::real(f), deleteFlag); }
int fFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return REAL(f)->xFetch(A::real(f), at, n, p); }
int fUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return REAL(f)->xUnfetch(A::real(f), at, p); }
#undef REAL

// SQLite looks at iVersion before it uses the shared-memory methods (2) or the memory-mapping ones
// (3), so a table must not claim more than the real file offers.
sqlite3_io_methods methodsOfVersion(int version) {
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = fClose;
  m.xRead = fRead;
  m.xWrite = fWrite;
  m.xTruncate = fTruncate;
  m.xSync = fSync;
  m.xFileSize = fFileSize;
  m.xLock = fLock;
  m.xUnlock = fUnlock;
  m.xCheckReservedLock = fCheckReserved;
  m.xFileControl = fFileControl;
  m.xSectorSize = fSectorSize;
  m.xDeviceCharacteristics = fDevice;
  if (version >= 2) {
    m.xShmMap = fShmMap;
    m.xShmLock = fShmLock;
    m.xShmBarrier = fShmBarrier;
    m.xShmUnmap = fShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = fFetch;
    m.xUnfetch = fUnfetch;
  }
  return m;
}
// Tables for versions 1, 2 and 3 at indexes 0, 1 and 2. Open files point into this array, so it
// has to last as long as they do.
const sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

// The rest of the file system is the base one's.
int vDelete(sqlite3_vfs* v, const char* name, int syncDir) { return A::base(v)->xDelete(A::base(v), name, syncDir); }
int vAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return A::base(v)->xAccess(A::base(v), name, flags, out);
}
int vFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return A::base(v)->xFullPathname(A::base(v), name, n, out);
}
void* vDlOpen(sqlite3_vfs* v, const char* name) { return A::base(v)->xDlOpen(A::base(v), name); }
void vDlError(sqlite3_vfs* v, int n, char* out) { A::base(v)->xDlError(A::base(v), n, out); }
// A function that returns a pointer to a function, the form SQLite requires for xDlSym.
void (*vDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) { return A::base(v)->xDlSym(A::base(v), h, sym); }
void vDlClose(sqlite3_vfs* v, void* h) { A::base(v)->xDlClose(A::base(v), h); }
int vRandomness(sqlite3_vfs* v, int n, char* out) { return A::base(v)->xRandomness(A::base(v), n, out); }
int vCurrentTime(sqlite3_vfs* v, double* out) { return A::base(v)->xCurrentTime(A::base(v), out); }
int vGetLastError(sqlite3_vfs* v, int n, char* out) { return A::base(v)->xGetLastError(A::base(v), n, out); }
int vCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
  return A::base(v)->xCurrentTimeInt64(A::base(v), out);
}
}  // namespace

FaultVfs::FaultVfs(std::string target) : target_(std::move(target)) {
  // Looked up before our own registration; afterwards the default would be this object, and calls
  // would go round in a circle.
  base_ = sqlite3_vfs_find(nullptr);
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes for each file it opens. Our header comes first and the base's
  // file follows: with a header of 32 bytes and a base size of 120, that makes 152.
  vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + base_->szOsFile;
  vfs_.mxPathname = base_->mxPathname;
  vfs_.zName = "breachline-fault";
  vfs_.pAppData = this;
  vfs_.xOpen = &FaultVfs::open;
  vfs_.xDelete = vDelete;
  vfs_.xAccess = vAccess;
  vfs_.xFullPathname = vFullPathname;
  vfs_.xDlOpen = vDlOpen;
  vfs_.xDlError = vDlError;
  vfs_.xDlSym = vDlSym;
  vfs_.xDlClose = vDlClose;
  vfs_.xRandomness = vRandomness;
  vfs_.xSleep = &FaultVfs::sleep;
  vfs_.xCurrentTime = vCurrentTime;
  vfs_.xGetLastError = vGetLastError;
  vfs_.xCurrentTimeInt64 = vCurrentTimeInt64;
  // The 1 makes it the default, so connections that name no file system go through it.
  sqlite3_vfs_register(&vfs_, 1);
}

// Makes the earlier default the default again. Connections opened through this object must be
// closed by then, since their files point back to it.
FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(base_, 1);
}

// Each open has its own entry, so a path opened twice can be listed twice.
std::vector<std::string> FaultVfs::unsyncedFiles() const {
  std::vector<std::string> out;
  for (const auto& f : files_)
    if (f.target && f.unsynced) out.push_back(f.name);
  return out;
}

int FaultVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  FaultVfs& self = *owner(vfs);
  auto& wrapped = *reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose after a failed open when pMethods is set, so it stays null until
  // everything has succeeded.
  wrapped.base.pMethods = nullptr;
  wrapped.vfs = &self;
  wrapped.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(FaultFile));
  // SQLite passes a null name for temporary files; these are never targets. An empty fragment
  // matches no file.
  const bool target = name && !self.target_.empty() && std::strstr(name, self.target_.c_str());
  if (target && self.readOnly && (flags & SQLITE_OPEN_READWRITE)) {
    // Asked of the base directly, because a missing file must fail here as it would in a folder
    // that can't be written.
    int exists = 0;
    self.base_->xAccess(self.base_, name, SQLITE_ACCESS_EXISTS, &exists);
    if (!exists) return SQLITE_CANTOPEN;
    // CREATE goes as well, since SQLite allows it only together with READWRITE.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = self.base_->xOpen(self.base_, name, wrapped.real, flags, outFlags);
  if (rc != SQLITE_OK || !wrapped.real->pMethods) {
    // The base may leave its file open even on failure. SQLite sees only our null pMethods and
    // won't close it, so that is done here.
    if (wrapped.real->pMethods) wrapped.real->pMethods->xClose(wrapped.real);
    return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
  }
  self.files_.push_back({name ? name : "", target, false});
  wrapped.index = self.files_.size() - 1;
  const int version = wrapped.real->pMethods->iVersion;
  // Offers the same abilities as the real file; versions above 3 use the table for 3.
  wrapped.base.pMethods = &kMethods[version >= 3 ? 2 : version >= 2 ? 1 : 0];
  return SQLITE_OK;
}

// The base still does the sleeping, so the caller waits as long as it would without the count.
int FaultVfs::sleep(sqlite3_vfs* vfs, int microseconds) {
  FaultVfs& self = *owner(vfs);
  ++self.sleeps_;
  return self.base_->xSleep(self.base_, microseconds);
}

}  // namespace eng::testing
