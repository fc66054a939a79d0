// The atomic write: a whole file goes to a temporary file of its own beside the target, reaches
// the disk, and is then renamed over the target, so that the target holds either its old content
// or all of the new, even after a power cut. Settings, save states, NVRAM files and screenshots
// are written this way.
#pragma once

#include <cstddef>

// Writes data to a temporary file of its own in the target's folder (created exclusively,
// never through a link, named ".NAME.XXXXXX.tmp" with a fresh XXXXXX every time, so two writers
// never share one), flushes it, syncs it to the disk and closes it, then renames it over path and
// syncs the folder, so path holds either its old content or all of the new, also after a power
// cut. A path that is a link to a file is written at that file (the link stays); a link to
// nothing is refused ("PATH is a link to a missing file"). The file replaced keeps its permission
// bits; a missing target is created (0666 less the umask). A target that exists and is not a
// regular file (a device, a FIFO, a folder, a socket, a link to one) is refused and left alone.
// 1 on success; 0 on any failure, in which case the temporary file is removed, the old target is
// untouched and msg (may be null) says why.
int write_file_atomic_msg(const char* path, const void* data, size_t length, char* msg,
                          size_t msg_size);

// write_file_atomic_msg without the message.
int write_file_atomic(const char* path, const void* data, size_t length);
