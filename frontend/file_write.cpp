// Writing a file in place, straight over the POSIX calls: what is under the name is looked at
// before anything is opened, and the opened node again before it is truncated.
#include "frontend/file_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontend/file_messages.h"
#include "frontend/paths.h"

int file_target_writable(const char* path, char* msg, size_t msg_size) {
  struct stat st;
  if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return 1;
  file_not_regular_message(msg, msg_size, path, st.st_mode);
  return 0;
}

FILE* file_open_write(const char* path, char* msg, size_t msg_size) {
  if (!file_target_writable(path, msg, msg_size)) return nullptr;
  // Creating through a link to nothing would make a file wherever the link points.
  struct stat link;
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && !path_is_file(path)) {
    message_printf(msg, msg_size, "%s is a link to a missing file", path);
    return nullptr;
  }
  // Not truncated at opening: only once the opened node is known to be a regular file.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    file_error_text(errno, msg, msg_size);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    file_not_regular_message(msg, msg_size, path, st.st_mode);
    close(fd);
    return nullptr;
  }
  // Another process writing the file keeps it (a file system without locks cannot tell).
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    message_printf(msg, msg_size, "%s is in use by another process", path);
    close(fd);
    return nullptr;
  }
  FILE* file = nullptr;
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0 || !(file = fdopen(fd, "wb"))) {
    file_error_text(errno, msg, msg_size);
    close(fd);
    return nullptr;
  }
  return file;
}
