// Paths: joining and taking apart, making a relative path whole, what is under a name, creating
// folders, and the home folder. Paths are NUL-terminated byte strings; '/' is written, '/' and
// '\' are both recognised. Nothing here opens a file or logs: every operation answers with its
// result and the caller words the message.
#pragma once

#include <cstddef>

// Size of the path buffers the frontend passes around.
constexpr size_t FILE_PATH_MAX = 2048;

// Copies src into out, cut to fit and terminated; an out_size of 0 writes nothing.
void path_copy(char* out, size_t out_size, const char* src);

// folder + name, with a '/' between them unless the folder already ends in '/' or '\' (an
// empty folder gives "/name"). The result is cut to out_size; 1 when it fit, 0 when it was cut.
int path_join(char* out, size_t out_size, const char* folder, const char* name);

// Pointer into path just after its last '/' or '\' (the whole string when it has none).
const char* path_basename(const char* path);

// The parent folder of path into out: "" for a bare name, "/" for "/x", "C:\" for "C:\x",
// otherwise the path cut at its last separator (so the parent of "/a/b/" is "/a/b").
void path_parent(const char* path, char* out, size_t out_size);

// path as a whole path from the root, into out (FILE_PATH_MAX bytes at most are looked at; out
// may be path itself). A path that begins with '/' is copied as written. A relative one is read
// from the working folder: its folder part is resolved by the file system (links, "." and
// ".."), its last name is kept as written (a link to an archive stays the link); a folder part
// that is not there is put after the working folder as written. 1 when out holds a whole path
// (or the empty path, which stays empty); 0 when the working folder cannot be known or the
// result would be cut, out then holding the path as given.
int path_make_absolute(const char* path, char* out, size_t out_size);

// 1 when the path exists (links followed) and is a regular file / a folder, else 0.
int path_is_file(const char* path);
int path_is_dir(const char* path);

// Creates the folder and every missing folder above it (mode 0755). 1 when path is a folder
// at the end, 0 otherwise (also for a path of FILE_PATH_MAX characters or more), with errno
// telling why the last folder could not be made.
int path_make_dirs(const char* path);

// Creates the folder that holds the file path and every missing folder above it, as
// path_make_dirs does: a writer calls it first, so that a folder removed while the program runs
// comes back instead of failing every write. 1 when that folder is there at the end.
int path_make_parent_dirs(const char* path);

// folder + name for a file the program writes, as path_join makes it. 0 with errno set to
// ENAMETOOLONG when the folder is unset ("": a data folder refused for its length) or the
// joined path would be cut: either way writing would make a file under another name. out then
// holds the name alone, for messages only.
int path_join_for_writing(char* out, size_t out_size, const char* folder, const char* name);

// 1 when something exists under the path, even a broken link or a node nobody may read; 0 only
// when the path names nothing (ENOENT, or ENOTDIR for a part of it).
int path_exists(const char* path);

// 1 and the value of HOME (cut to fit) when HOME is set and not empty, else 0 and an empty out.
// An empty HOME names no folder: joining names to it would land them in the root.
int home_dir(char* out, size_t out_size);
