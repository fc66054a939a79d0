// New files under a free name, straight over the POSIX calls.
#include "frontend/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/file_messages.h"
#include "frontend/file_sync.h"
#include "frontend/paths.h"
#include "frontend/temp_files.h"

enum { FREE_NAME_TRIES = 1000 };  // "-2" to "-1000": beyond that the folder is full of them

// path with "-n" before the extension of its file name (the last '.', unless the name begins
// with it); path itself for n = 1. 0 with errno ENAMETOOLONG when it does not fit in out.
static int path_numbered(const char* path, int n, char* out, size_t out_size) {
  const char* name = path_basename(path);
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name) dot = name + strlen(name);
  const int needed = n == 1 ? snprintf(out, out_size, "%s", path)
                            : snprintf(out, out_size, "%.*s-%d%s", int(dot - path), path, n, dot);
  if (needed < 0 || size_t(needed) >= out_size) {
    errno = ENAMETOOLONG;
    return 0;
  }
  return 1;
}

// One exclusive attempt at a name: 0 when it went there; -1 with errno (EEXIST: taken).
typedef int (*place_attempt)(const char* name, void* context);

// Runs the attempt with path, then with the numbered names after it, until one is not taken.
// 1 with the name in placed (FILE_PATH_MAX bytes); 0 with errno set (EEXIST when every name
// tried was taken).
static int place_under_free_name(const char* path, place_attempt attempt, void* context,
                                 char* placed) {
  for (int n = 1; n <= FREE_NAME_TRIES; n++) {
    if (!path_numbered(path, n, placed, FILE_PATH_MAX)) return 0;
    if (attempt(placed, context) == 0) return 1;
    if (errno != EEXIST) return 0;
  }
  errno = EEXIST;
  return 0;
}

static int attempt_create(const char* name, void* context) {
  // O_EXCL follows no link: whatever is under the name, even a link to nothing, takes it.
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  *static_cast<int*>(context) = fd;
  return fd < 0 ? -1 : 0;
}

static int attempt_move(const char* name, void* context) {
  const char* from = static_cast<const char*>(context);
  if (renameat2(AT_FDCWD, from, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  // A file system without that rename: a hard link cannot replace anything either.
  if (link(from, name) != 0) return -1;
  unlink(from);
  return 0;
}

FILE* file_create_new(const char* path, char* placed, char* msg, size_t msg_size) {
  int fd = -1;
  if (!place_under_free_name(path, attempt_create, &fd, placed)) {
    file_error_text(errno, msg, msg_size);
    return nullptr;
  }
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    file_error_text(errno, msg, msg_size);
    close(fd);
    unlink(placed);
  }
  return file;
}

int file_move_new(const char* from, const char* path, char* placed, char* msg, size_t msg_size) {
  if (place_under_free_name(path, attempt_move, const_cast<char*>(from), placed)) return 1;
  file_error_text(errno, msg, msg_size);
  return 0;
}

int write_file_new_msg(const char* path, const void* data, size_t length, char* placed, char* msg,
                       size_t msg_size) {
  char temp[FILE_PATH_MAX + 64];
  if (!temp_write(path, data, length, -1, temp, sizeof temp, msg, msg_size)) return 0;
  if (!file_move_new(temp, path, placed, msg, msg_size)) {
    unlink(temp);
    return 0;
  }
  file_sync_folder_of(placed);
  return 1;
}
