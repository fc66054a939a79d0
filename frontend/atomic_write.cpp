// The atomic write over the temporary files of temp_files.
#include "frontend/atomic_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontend/file_messages.h"
#include "frontend/file_write.h"
#include "frontend/paths.h"
#include "frontend/temp_files.h"

int write_file_atomic_msg(const char* path, const void* data, size_t length, char* msg,
                          size_t msg_size) {
  if (!file_target_writable(path, msg, msg_size)) return 0;
  char temp[FILE_PATH_MAX + 64];
  if (!temp_write(path, data, length, temp, sizeof temp, msg, msg_size)) return 0;
  if (rename(temp, path) != 0) {
    file_error_text(errno, msg, msg_size);
    unlink(temp);
    return 0;
  }
  return 1;
}

int write_file_atomic(const char* path, const void* data, size_t length) {
  return write_file_atomic_msg(path, data, length, nullptr, 0);
}
