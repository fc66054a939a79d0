// The atomic write over the temporary files of temp_files, ordered on the disk by file_sync.
#include "frontend/atomic_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/file_messages.h"
#include "frontend/file_sync.h"
#include "frontend/file_write.h"
#include "frontend/paths.h"
#include "frontend/temp_files.h"

// The file to replace: path itself, or, when path is a link, the file it leads to (through every
// link on the way), so that the link stays and what it points at gets the data. 0 with the
// reason in msg for a link to nothing ("PATH is a link to a missing file") or one that cannot be
// followed.
static int atomic_target(const char* path, char* target, size_t target_size, char* msg,
                         size_t msg_size) {
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
    path_copy(target, target_size, path);
    return 1;
  }
  char* real = realpath(path, nullptr);
  if (!real) {
    file_refusal_text(path, errno, msg, msg_size);
    return 0;
  }
  const int fits = strlen(real) < target_size;
  if (fits) memcpy(target, real, strlen(real) + 1);
  free(real);
  if (!fits) file_error_text(ENAMETOOLONG, msg, msg_size);
  return fits;
}

int write_file_atomic_msg(const char* path, const void* data, size_t length, char* msg,
                          size_t msg_size) {
  if (!file_target_writable(path, msg, msg_size)) return 0;
  char target[FILE_PATH_MAX];
  if (!atomic_target(path, target, sizeof target, msg, msg_size)) return 0;
  // A file kept private (or read-only) stays so.
  struct stat old;
  const int32_t mode = stat(target, &old) == 0 ? int32_t(old.st_mode & 07777) : -1;
  char temp[FILE_PATH_MAX + 64];
  if (!temp_write(target, data, length, mode, temp, sizeof temp, msg, msg_size)) return 0;
  if (!file_sync_rename(temp, target)) {
    file_error_text(errno, msg, msg_size);
    unlink(temp);
    return 0;
  }
  file_sync_folder_of(target);
  return 1;
}

int write_file_atomic(const char* path, const void* data, size_t length) {
  return write_file_atomic_msg(path, data, length, nullptr, 0);
}
