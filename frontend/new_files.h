// New files: nothing that exists is ever replaced. When the wanted name is taken (by anything,
// even a link to nothing), the file goes under the next free name: "-2", "-3", ... before the
// extension ("shot.png", "shot-2.png"; "x.nv.bad", "x.nv-2.bad"; "notes", "notes-2"). Each name
// is taken exclusively (created with O_EXCL, or moved with a rename that cannot replace), so two
// writers never meet in one name. The name used goes to placed (FILE_PATH_MAX bytes).
#pragma once

#include <cstddef>
#include <cstdio>

// Creates the new file and opens it for writing, as a stream the caller closes with fclose.
// Null with the reason in msg.
FILE* file_create_new(const char* path, char* placed, char* msg, size_t msg_size);

// Moves the file `from` to path or the next free name. 1 when moved; 0 with the reason in msg,
// `from` left where it was.
int file_move_new(const char* from, const char* path, char* placed, char* msg, size_t msg_size);

// Writes data as the atomic write does (a temporary file of its own, flushed, synced to the disk
// and closed), then moves that into place as file_move_new does and syncs the folder. 1 on
// success; 0 with the reason in msg and no file left behind.
int write_file_new_msg(const char* path, const void* data, size_t length, char* placed, char* msg,
                       size_t msg_size);
