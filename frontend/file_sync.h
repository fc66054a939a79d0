// Writes that last across a power cut or a system crash: a file's data reaches the disk before
// the file is renamed into place, and its folder after the rename, so that the name never stands
// for data the disk does not hold. Every sync and rename of the whole-file writes goes through
// here, in one place where a test can watch their order.
#pragma once

#include <cstdint>

// The steps, as the observer is told of them.
enum file_sync_step {
  FILE_SYNC_DATA = 0,    // a file's data reached the disk (fsync)
  FILE_SYNC_RENAME = 1,  // a file was renamed into place
  FILE_SYNC_FOLDER = 2,  // a folder's entries reached the disk
};

// Called after each step that succeeded with the step and the path it acted on: the file synced,
// the new name of a renamed file, the folder synced. Null in the program; tests set it to see the
// order of the steps.
extern void (*file_sync_observer)(int32_t step, const char* path);

// Pushes the data of the open file fd (named path, for the observer) to the disk. 1, or 0 with
// errno set: the data may not be there.
int file_sync_data(int fd, const char* path);

// rename(from, to). 1, or 0 with errno set.
int file_sync_rename(const char* from, const char* to);

// Pushes the entries of the folder that holds path to the disk, so that a name just made or
// renamed in it lasts. A folder that cannot be opened or synced (a file system without folder
// syncs) is no failure: the file's data is on the disk already, only its name may be older.
void file_sync_folder_of(const char* path);
