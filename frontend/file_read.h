// Reading files: opening what is under a name only when it is a regular file within a size
// bound, never blocking on a FIFO or touching a device, reading at an offset, and whole-file
// reads into a new buffer. Failures are told in the file layer's words (file_messages.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Why a file was not read, for callers that word their own messages.
enum file_refusal {
  FILE_READ_OK = 0,
  FILE_MISSING = 1,      // nothing under the name (or a link to nothing)
  FILE_NOT_REGULAR = 2,  // a folder, a FIFO, a device, a socket
  FILE_TOO_LARGE = 3,    // larger than the reader's bound
  FILE_FAILED = 4,       // the system refused (permission, an I/O error, no memory)
};

// A regular file opened for reading.
struct file_reader {
  int fd;           // the open descriptor, -1 when none
  uint64_t size;    // its size in bytes when it was opened
  int32_t refusal;  // file_refusal of the last open
};

// Opens path for reading without ever blocking: what is under the name (links followed) must be
// a regular file of at most max_size bytes, and what was opened is checked again. 1 with the
// reader filled; 0 with the reason in msg: "PATH is not a file (a FIFO)" (a folder, a device, a
// socket...), "file is too large", or the system's words ("permission denied", "no such file
// or directory"). Opening something that is not a regular file is never tried, so a FIFO or a
// device is not even opened. The caller closes an opened reader with file_close_read.
int file_open_read(file_reader* reader, const char* path, uint64_t max_size, char* msg,
                   size_t msg_size);

// Reads exactly length bytes from offset. 1 when all of them arrived.
int file_read_at(const file_reader* reader, uint64_t offset, void* out, size_t length);

// Closes the reader's descriptor (nothing when none is open).
void file_close_read(file_reader* reader);

// The whole regular file of at most max_size bytes (file_open_read's checks and messages) in a
// new buffer with a NUL after the data; *out_length (may be null) gets the data length without
// the NUL, *refusal (may be null) the file_refusal. Null on any failure, with the reason in msg.
// The caller frees the buffer with free().
uint8_t* read_file_limited(const char* path, uint64_t max_size, uint64_t* out_length,
                           int32_t* refusal, char* msg, size_t msg_size);

// read_file_limited without a size bound or a message. The program's own readers all pass a
// bound; this is the plain whole-file read.
uint8_t* read_file(const char* path, uint64_t* out_length);
