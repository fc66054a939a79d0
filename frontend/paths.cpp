// Paths as plain byte strings: joining and taking apart, making a relative path whole, what is
// under a name, creating folders, and the home folder. '/' is written; '/' and '\' are both
// recognised when a path is taken apart. Nothing here opens a file or logs.
#include "frontend/paths.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int file_is_separator(char c) {
  return c == '/' || c == '\\';
}

void path_copy(char* out, size_t out_size, const char* src) {
  if (out_size == 0) return;
  snprintf(out, out_size, "%s", src);
}

int path_join(char* out, size_t out_size, const char* folder, const char* name) {
  size_t folder_length = strlen(folder);
  const char* separator =
      (folder_length > 0 && file_is_separator(folder[folder_length - 1])) ? "" : "/";
  if (out_size == 0) return 0;
  int needed = snprintf(out, out_size, "%s%s%s", folder, separator, name);
  return needed >= 0 && (size_t)needed < out_size;
}

const char* path_basename(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++) {
    if (file_is_separator(*p)) base = p + 1;
  }
  return base;
}

void path_parent(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return;
  path_copy(out, out_size, path);
  char* last = nullptr;
  for (char* p = out; *p; p++) {
    if (file_is_separator(*p)) last = p;
  }
  if (!last) {
    out[0] = '\0';
  } else if (last == out) {
    out[1] = '\0';  // the root: the separator alone
  } else if (last == out + 2 && out[1] == ':') {
    out[3] = '\0';  // a drive root keeps its separator
  } else {
    *last = '\0';
  }
}

int path_make_absolute(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return 0;
  char given[FILE_PATH_MAX];
  path_copy(given, sizeof given, path);  // out may be path itself
  if (!given[0] || given[0] == '/') {
    path_copy(out, out_size, given);
    return 1;
  }
  const char* name = path_basename(given);
  const int folder_only = !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
  char folder[FILE_PATH_MAX];
  if (folder_only) {
    path_copy(folder, sizeof folder, given);
  } else {
    path_parent(given, folder, sizeof folder);
    if (!folder[0]) path_copy(folder, sizeof folder, ".");
  }
  char whole[FILE_PATH_MAX];
  int fit = 0;
  if (char* real = realpath(folder, nullptr)) {
    fit = folder_only ? snprintf(whole, sizeof whole, "%s", real) < int(sizeof whole)
                      : path_join(whole, sizeof whole, real, name);
    free(real);
  } else {
    char cwd[FILE_PATH_MAX];
    fit = getcwd(cwd, sizeof cwd) && path_join(whole, sizeof whole, cwd, given);
  }
  if (fit && strlen(whole) < out_size) {
    memcpy(out, whole, strlen(whole) + 1);
    return 1;
  }
  path_copy(out, out_size, given);
  return 0;
}

int path_is_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int path_is_dir(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int path_make_dirs(const char* path) {
  char buffer[FILE_PATH_MAX];
  // A cut path would create folders the caller never named and then answer for them.
  if (strlen(path) >= sizeof buffer) {
    errno = ENAMETOOLONG;
    return 0;
  }
  path_copy(buffer, sizeof buffer, path);
  size_t length = strlen(buffer);
  while (length > 1 && file_is_separator(buffer[length - 1])) buffer[--length] = '\0';

  for (size_t i = 1; i < length; i++) {
    if (!file_is_separator(buffer[i])) continue;
    if (i == 2 && buffer[1] == ':') continue;  // "C:\" is no folder to create
    char saved = buffer[i];
    buffer[i] = '\0';
    // A failure here shows up when the whole path is made below.
    if (!path_is_dir(buffer)) mkdir(buffer, 0755);
    buffer[i] = saved;
  }

  if (path_is_dir(buffer)) return 1;
  if (mkdir(buffer, 0755) == 0) return 1;
  const int error = errno == EEXIST ? ENOTDIR : errno;  // EEXIST: something else is there
  if (path_is_dir(buffer)) return 1;                    // another writer made it meanwhile
  errno = error;
  return 0;
}

int path_make_parent_dirs(const char* path) {
  char folder[FILE_PATH_MAX];
  path_parent(path, folder, sizeof folder);
  return !folder[0] || path_make_dirs(folder);  // a bare name lives in the working folder
}

int path_join_for_writing(char* out, size_t out_size, const char* folder, const char* name) {
  if (folder[0] && path_join(out, out_size, folder, name)) return 1;
  path_copy(out, out_size, name);  // what messages can name; never to be opened
  errno = ENAMETOOLONG;
  return 0;
}

int path_exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

int home_dir(char* out, size_t out_size) {
  const char* home = getenv("HOME");
  if (home && !home[0]) home = nullptr;
  path_copy(out, out_size, home ? home : "");
  return home != nullptr;
}
