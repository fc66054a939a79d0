// One copy of the program per data folder. The run holds an advisory lock (flock) on
// "frontend.lock" in the data folder from start-up to exit; the system drops it whenever the
// process ends, however it ends, so a copy that died never blocks the next one, and no stale
// file has to be cleaned up.
#pragma once

#include <cstddef>

// The lock file's name in the data folder.
#define DATA_LOCK_NAME "frontend.lock"

// Takes the lock of the data folder. A lock file this user may not write (left by a run as
// another user) is locked through a read-only descriptor; opening never blocks (a FIFO under the
// name) and creates nothing through a link. 0 when another process holds the lock (msg:
// nothing). 1 when this run may go on: it holds the lock (msg ""), or the lock could not be
// taken for another reason, which msg then says in the file layer's words ("PATH is not a file
// (a folder)", "PATH is a link to a missing file", "no locks available"), so that the caller
// can tell that a second copy would not be kept out.
int data_folder_lock(const char* data_dir, char* msg, size_t msg_size);

// Releases the lock (nothing when none is held).
void data_folder_unlock();
