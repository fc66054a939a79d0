// Writing a file in place: the check every writer makes before it writes (what is under the
// name must be a regular file or nothing), and opening a file for writing from its start as a
// locked stream, as the log is written.
#pragma once

#include <cstddef>
#include <cstdio>

// Refuses a target that exists and is not a regular file (a device, a FIFO, a folder, a socket,
// a link to one), with "PATH is not a file (a FIFO)" in msg. 1 when path is a regular file or
// nothing is there (or stat cannot tell; the write itself then fails with the reason).
int file_target_writable(const char* path, char* msg, size_t msg_size);

// Opens path for writing from its start, as a stream (the caller closes it with fclose): a
// missing file is created (mode 0666 less the umask), an existing regular file is truncated,
// and anything else under the name (a device, a FIFO, a folder, a link to one of them, a link
// to nothing) is refused without being opened for writing, so opening never blocks, never
// writes into a device and never creates a file elsewhere. The file is locked (flock) while the
// stream is open: one that another process holds open this way is neither truncated nor written
// ("PATH is in use by another process"). Null with the reason in msg ("PATH is not a file (a
// device)", "permission denied").
FILE* file_open_write(const char* path, char* msg, size_t msg_size);
