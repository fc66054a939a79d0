// The temporary files that whole-file writes go through: ".NAME.XXXXXX.tmp" beside the target,
// created exclusively and never through a link, with a fresh XXXXXX every time so that no two
// writers share one; and the clean-up of those that a killed run left behind.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes data to a fresh temporary file for path, in path's folder, with the permission bits
// mode (-1: 0666 less the umask), flushes it, syncs it to the disk (file_sync_data) and closes
// it; its name goes to temp (temp_size bytes). 1 when all of it was written; 0 with the reason
// in msg (may be null) and the temporary file removed.
int temp_write(const char* path, const void* data, size_t length, int32_t mode, char* temp,
               size_t temp_size, char* msg, size_t msg_size);

// Removes, in folder only, the regular files whose names have the shape of the temporary files
// of write_file_atomic_msg (left behind by a run that was killed while writing); nothing else is
// touched. Only call it while no other writer can be at work there. The number removed.
int remove_stale_temp_files(const char* folder);
