// Reading files straight over the POSIX calls. What is under the name is looked at before it is
// opened and again once it is open, so that no FIFO, device or folder is ever read from.
#include "frontend/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "frontend/file_messages.h"

int file_open_read(file_reader* reader, const char* path, uint64_t max_size, char* msg,
                   size_t msg_size) {
  reader->fd = -1;
  reader->size = 0;
  reader->refusal = FILE_FAILED;
  // Looked at before opening: opening a FIFO waits for a writer, opening a device can act.
  struct stat st;
  if (stat(path, &st) != 0) {
    if (errno == ENOENT) reader->refusal = FILE_MISSING;
    file_error_text(errno, msg, msg_size);
    return 0;
  }
  if (!S_ISREG(st.st_mode)) {
    reader->refusal = FILE_NOT_REGULAR;
    file_not_regular_message(msg, msg_size, path, st.st_mode);
    return 0;
  }
  // Without blocking all the same, and checked again: the name may have changed meanwhile.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) reader->refusal = FILE_MISSING;
    file_error_text(errno, msg, msg_size);
    return 0;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reader->refusal = FILE_NOT_REGULAR;
    file_not_regular_message(msg, msg_size, path, st.st_mode);
    close(fd);
    return 0;
  }
  if (uint64_t(st.st_size) > max_size) {
    reader->refusal = FILE_TOO_LARGE;
    message_printf(msg, msg_size, "file is too large");
    close(fd);
    return 0;
  }
  reader->refusal = FILE_READ_OK;
  reader->fd = fd;
  reader->size = uint64_t(st.st_size);
  return 1;
}

int file_read_at(const file_reader* reader, uint64_t offset, void* out, size_t length) {
  uint8_t* at = static_cast<uint8_t*>(out);
  while (length > 0) {
    const ssize_t got = pread(reader->fd, at, length, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = EIO;  // the file ended early: it shrank meanwhile
    if (got <= 0) return 0;
    at += got;
    offset += uint64_t(got);
    length -= size_t(got);
  }
  return 1;
}

void file_close_read(file_reader* reader) {
  if (reader->fd >= 0) close(reader->fd);
  reader->fd = -1;
}

uint8_t* read_file_limited(const char* path, uint64_t max_size, uint64_t* out_length,
                           int32_t* refusal, char* msg, size_t msg_size) {
  if (out_length) *out_length = 0;
  if (refusal) *refusal = FILE_FAILED;
  // One byte for the NUL must still be countable.
  if (max_size > uint64_t(SIZE_MAX) - 1) max_size = uint64_t(SIZE_MAX) - 1;
  file_reader reader;
  if (!file_open_read(&reader, path, max_size, msg, msg_size)) {
    if (refusal) *refusal = reader.refusal;
    return nullptr;
  }
  uint8_t* data = static_cast<uint8_t*>(malloc(size_t(reader.size) + 1));
  if (!data) {
    message_printf(msg, msg_size, "out of memory");
  } else if (!file_read_at(&reader, 0, data, size_t(reader.size))) {
    file_error_text(errno ? errno : EIO, msg, msg_size);
    free(data);
    data = nullptr;
  }
  const uint64_t size = reader.size;
  file_close_read(&reader);
  if (!data) return nullptr;
  data[size] = 0;
  if (out_length) *out_length = size;
  if (refusal) *refusal = FILE_READ_OK;
  return data;
}

uint8_t* read_file(const char* path, uint64_t* out_length) {
  return read_file_limited(path, UINT64_MAX, out_length, nullptr, nullptr, 0);
}
