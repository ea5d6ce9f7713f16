/* A failing disk, for tests: preloaded into a program (LD_PRELOAD), it makes
 * the reads of chosen files fail as a bad sector does, or end early as a
 * file cut short does.
 *
 *   VELTRANE_FAULT_PATH   the reads of every file whose path holds this text
 *                         are affected (none when unset or empty)
 *   VELTRANE_FAULT_FROM   reads that reach this offset or beyond (default 0)
 *   VELTRANE_FAULT_KIND   "eio" (default): they fail with EIO; "eof": they
 *                         end at that offset, as if the file ended there
 *
 * read, pread, pread64, readv and preadv are affected; mmap of such a file
 * is refused (ENODEV), so a program that maps files must read them too. The
 * path of a descriptor is looked up at every call in the calling thread's
 * own /proc/thread-self/fd: a thread may have a descriptor table of its
 * own, where /proc/self/fd shows the main thread's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef ssize_t (*PreadFn)(int, void*, size_t, off_t);
typedef ssize_t (*ReadvFn)(int, const struct iovec*, int);
typedef ssize_t (*PreadvFn)(int, const struct iovec*, int, off_t);
typedef void* (*MmapFn)(void*, size_t, int, int, int, off_t);

static ReadFn realRead;
static PreadFn realPread, realPread64;
static ReadvFn realReadv;
static PreadvFn realPreadv;
static MmapFn realMmap, realMmap64;

/* Looked up before any thread of the program runs, or at the first call
 * when another library's start-up reads first. */
static void Find(void* slot, const char* name) {
  /* dlsym gives a function as an object pointer; copied, not converted. */
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(slot, &found, sizeof found);
}

__attribute__((constructor)) static void FindTheRealCalls(void) {
  Find(&realRead, "read");
  Find(&realPread, "pread");
  Find(&realPread64, "pread64");
  Find(&realReadv, "readv");
  Find(&realPreadv, "preadv");
  Find(&realMmap, "mmap");
  Find(&realMmap64, "mmap64");
}

/* Whether fd is a file whose reads are to fail. */
static int Chosen(int fd) {
  const char* wanted = getenv("VELTRANE_FAULT_PATH");
  if (wanted == NULL || *wanted == '\0' || fd < 0) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/thread-self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return 0;
  path[length] = '\0';
  return strstr(path, wanted) != NULL;
}

static off_t FaultFrom(void) {
  const char* from = getenv("VELTRANE_FAULT_FROM");
  return from != NULL ? (off_t)strtoll(from, NULL, 10) : 0;
}

static int EndsEarly(void) {
  const char* kind = getenv("VELTRANE_FAULT_KIND");
  return kind != NULL && strcmp(kind, "eof") == 0;
}

/* How many of `length` bytes at `offset` may be read: all of them, fewer
 * (up to the fault), or -1 when the read is to fail now (errno set). */
static ssize_t Allowed(int fd, off_t offset, size_t length) {
  if (!Chosen(fd)) return (ssize_t)length;
  const off_t from = FaultFrom();
  if (offset + (off_t)length <= from) return (ssize_t)length;
  if (offset < from) return (ssize_t)(from - offset);
  if (EndsEarly()) return 0;
  errno = EIO;
  return -1;
}

ssize_t pread(int fd, void* buffer, size_t length, off_t offset) {
  if (realPread == NULL) FindTheRealCalls();
  const ssize_t allowed = Allowed(fd, offset, length);
  if (allowed <= 0) return allowed;
  return realPread(fd, buffer, (size_t)allowed, offset);
}

ssize_t pread64(int fd, void* buffer, size_t length, off_t offset) {
  if (realPread64 == NULL) FindTheRealCalls();
  const ssize_t allowed = Allowed(fd, offset, length);
  if (allowed <= 0) return allowed;
  return realPread64(fd, buffer, (size_t)allowed, offset);
}

ssize_t read(int fd, void* buffer, size_t length) {
  if (realRead == NULL) FindTheRealCalls();
  if (!Chosen(fd)) return realRead(fd, buffer, length);
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const ssize_t allowed = Allowed(fd, at < 0 ? 0 : at, length);
  if (allowed <= 0) return allowed;
  return realRead(fd, buffer, (size_t)allowed);
}

/* Vector reads fail or end as a whole when they reach the fault. */
static size_t Total(const struct iovec* parts, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += parts[i].iov_len;
  return total;
}

ssize_t readv(int fd, const struct iovec* parts, int count) {
  if (realReadv == NULL) FindTheRealCalls();
  if (Chosen(fd)) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const size_t total = Total(parts, count);
    const ssize_t allowed = Allowed(fd, at < 0 ? 0 : at, total);
    if (allowed < (ssize_t)total) return allowed < 0 ? -1 : 0;
  }
  return realReadv(fd, parts, count);
}

ssize_t preadv(int fd, const struct iovec* parts, int count, off_t offset) {
  if (realPreadv == NULL) FindTheRealCalls();
  if (Chosen(fd)) {
    const size_t total = Total(parts, count);
    const ssize_t allowed = Allowed(fd, offset, total);
    if (allowed < (ssize_t)total) return allowed < 0 ? -1 : 0;
  }
  return realPreadv(fd, parts, count, offset);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  if (realMmap == NULL) FindTheRealCalls();
  if (!(flags & MAP_ANONYMOUS) && Chosen(fd)) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  return realMmap(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  if (realMmap64 == NULL) FindTheRealCalls();
  if (!(flags & MAP_ANONYMOUS) && Chosen(fd)) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  return realMmap64(address, length, protection, flags, fd, offset);
}
