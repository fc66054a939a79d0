// The data folder's lock file and its descriptor, held for the whole run.
#include "frontend/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "frontend/file_messages.h"
#include "frontend/paths.h"

static int lock_fd = -1;  // the open lock file while the lock is held, else -1

// The lock file opened for locking: read-write, created when missing; else, when a regular file
// is there that cannot be opened so (another user's, a read-only file system, a link to a file),
// read-only, which flock takes as well. The descriptor, or -1 with errno set.
static int lock_open(const char* path) {
  // Not through a link (O_CREAT would make its target), never blocking (a FIFO).
  int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd >= 0) return fd;
  // Kept before the look below, whose own errno ("no such file") would say the wrong thing.
  const int error = errno;
  if (path_is_file(path)) fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) errno = error;
  return fd;
}

int data_folder_lock(const char* data_dir, char* msg, size_t msg_size) {
  message_printf(msg, msg_size, "%s", "");
  data_folder_unlock();
  char path[FILE_PATH_MAX];
  if (!path_join(path, sizeof path, data_dir, DATA_LOCK_NAME)) {
    file_error_text(ENAMETOOLONG, msg, msg_size);
    return 1;
  }
  const int fd = lock_open(path);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file_refusal_text(path, errno, msg, msg_size);  // a FIFO, a folder, a link to nothing...
    if (fd >= 0) close(fd);
    return 1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return 0;
    file_error_text(error, msg, msg_size);
    return 1;
  }
  lock_fd = fd;
  return 1;
}

void data_folder_unlock() {
  if (lock_fd < 0) return;
  close(lock_fd);  // drops the lock
  lock_fd = -1;
}
