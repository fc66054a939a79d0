// Temporary files for whole-file writes, straight over the POSIX calls.
#include "frontend/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frontend/file_messages.h"
#include "frontend/file_sync.h"
#include "frontend/paths.h"

enum {
  TEMP_NAME_PART_MAX = 200,  // of the target's name, so the temporary name stays a legal name
  TEMP_RANDOM_CHARS = 6,
};
static const char TEMP_SUFFIX[] = ".tmp";
static const char TEMP_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six characters that no other write of this or another process is likely to pick; the
// exclusive creation settles the rare collision.
static void temp_random_chars(char* out) {
  static uint64_t counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t x = (uint64_t(getpid()) << 40) ^ uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 20) ^
               (++counter * 0x9E3779B97F4A7C15ull);
  // splitmix64's finaliser spreads every input bit over the result.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  for (int i = 0; i < TEMP_RANDOM_CHARS; i++) {
    out[i] = TEMP_ALPHABET[x % (sizeof TEMP_ALPHABET - 1)];
    x /= sizeof TEMP_ALPHABET - 1;
  }
}

// Creates a fresh temporary file for path and opens it for writing; its name goes to temp
// (temp_size bytes). The descriptor, or -1 with errno set.
static int temp_create(const char* path, char* temp, size_t temp_size) {
  const char* name = path_basename(path);
  const int folder_length = int(name - path);
  int name_length = int(strlen(name));
  if (name_length > TEMP_NAME_PART_MAX) name_length = TEMP_NAME_PART_MAX;
  for (int attempt = 0; attempt < 100; attempt++) {
    char random[TEMP_RANDOM_CHARS + 1] = "";
    temp_random_chars(random);
    const int needed = snprintf(temp, temp_size, "%.*s.%.*s.%s%s", folder_length, path, name_length,
                                name, random, TEMP_SUFFIX);
    if (needed < 0 || size_t(needed) >= temp_size) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // Exclusive and not through a link: whatever is already under the name stays untouched.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether a folder entry's name has the shape temp_create gives: '.', a name, '.', the random
// characters, ".tmp".
static int temp_name_shape(const char* name) {
  const size_t length = strlen(name);
  const size_t suffix = sizeof TEMP_SUFFIX - 1;
  if (length < 2 + 1 + TEMP_RANDOM_CHARS + suffix || name[0] != '.') return 0;
  if (strcmp(name + length - suffix, TEMP_SUFFIX) != 0) return 0;
  const char* random = name + length - suffix - TEMP_RANDOM_CHARS;
  if (random[-1] != '.') return 0;
  for (int i = 0; i < TEMP_RANDOM_CHARS; i++) {
    if (!random[i] || !strchr(TEMP_ALPHABET, random[i])) return 0;
  }
  return 1;
}

int temp_write(const char* path, const void* data, size_t length, int32_t mode, char* temp,
               size_t temp_size, char* msg, size_t msg_size) {
  const int fd = temp_create(path, temp, temp_size);
  if (fd < 0) {
    file_error_text(errno, msg, msg_size);
    return 0;
  }
  // A file system without permission bits keeps its own: the write goes on all the same.
  if (mode >= 0) fchmod(fd, mode_t(mode));
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    file_error_text(errno, msg, msg_size);
    close(fd);
    unlink(temp);
    return 0;
  }
  errno = 0;
  const size_t written = length ? fwrite(data, 1, length, file) : 0;
  int error = written == length ? 0 : (errno ? errno : EIO);
  if (fflush(file) != 0 && !error) error = errno ? errno : EIO;
  // On the disk before the caller renames it into place: otherwise a power cut could leave the
  // new name on an empty file.
  if (!error && !file_sync_data(fd, temp)) error = errno ? errno : EIO;
  // A deferred write error (a full disk, a network file system) may only surface at close.
  if (fclose(file) != 0 && !error) error = errno ? errno : EIO;
  if (error) {
    unlink(temp);
    file_error_text(error, msg, msg_size);
    return 0;
  }
  return 1;
}

int remove_stale_temp_files(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return 0;
  int removed = 0;
  while (struct dirent* item = readdir(dir)) {
    if (!temp_name_shape(item->d_name)) continue;
    char full[FILE_PATH_MAX];
    struct stat st;
    // Only regular files: a link or a folder of that shape is not one of ours.
    if (!path_join(full, sizeof full, folder, item->d_name) || lstat(full, &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    if (unlink(full) == 0) removed++;
  }
  closedir(dir);
  return removed;
}
