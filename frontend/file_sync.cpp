// Syncs and renames of the whole-file writes, straight over the POSIX calls.
#include "frontend/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontend/paths.h"

void (*file_sync_observer)(int32_t step, const char* path) = nullptr;

static void file_sync_tell(int32_t step, const char* path) {
  if (file_sync_observer) file_sync_observer(step, path);
}

int file_sync_data(int fd, const char* path) {
  if (fsync(fd) != 0) return 0;
  file_sync_tell(FILE_SYNC_DATA, path);
  return 1;
}

int file_sync_rename(const char* from, const char* to) {
  if (rename(from, to) != 0) return 0;
  file_sync_tell(FILE_SYNC_RENAME, to);
  return 1;
}

void file_sync_folder_of(const char* path) {
  char folder[FILE_PATH_MAX];
  path_parent(path, folder, sizeof folder);
  if (!folder[0]) path_copy(folder, sizeof folder, ".");
  const int saved = errno;  // the caller's errno is not this step's business
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    if (fsync(fd) == 0) file_sync_tell(FILE_SYNC_FOLDER, folder);
    close(fd);
  }
  errno = saved;
}
