// Folder listings straight over opendir and stat.
#include "frontend/dir_listing.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>

#include "frontend/paths.h"

// qsort order for list_dir: every folder comes before every file, then names compare
// case-insensitively, so a folder "b" precedes a file "A.txt".
int dir_entry_compare(const void* a, const void* b) {
  const dir_entry* x = (const dir_entry*)a;
  const dir_entry* y = (const dir_entry*)b;
  if (x->is_dir != y->is_dir) return x->is_dir ? -1 : 1;
  return strcasecmp(x->name, y->name);
}

// Returns the entry count and stores a malloc'd array the caller frees; it is stored even when no
// entry is listed. Returns -1, with *out_entries null, when allocation or opendir fails.
int list_dir(const char* folder, dir_entry** out_entries) {
  *out_entries = nullptr;
  int capacity = 64;
  dir_entry* entries = (dir_entry*)malloc(sizeof(dir_entry) * (size_t)capacity);
  if (!entries) return -1;
  DIR* dir = opendir(folder);
  if (!dir) {
    free(entries);
    return -1;
  }

  int count = 0;
  while (struct dirent* item = readdir(dir)) {
    // Skips ".", ".." and every hidden name.
    if (item->d_name[0] == '.') continue;
    char full[FILE_PATH_MAX];
    // An entry whose path cannot be formed cannot be opened either.
    if (!path_join(full, sizeof full, folder, item->d_name)) continue;
    struct stat st;
    // stat follows links, so a link to a folder lists as a folder and a link to nothing is
    // dropped.
    if (stat(full, &st) != 0) continue;
    // Capacity doubles: 64, 128, 256.
    if (count == capacity) {
      dir_entry* grown = (dir_entry*)realloc(entries, sizeof(dir_entry) * (size_t)capacity * 2);
      if (!grown) break;  // keep what was listed so far
      entries = grown;
      capacity *= 2;
    }
    path_copy(entries[count].name, sizeof entries[count].name, item->d_name);
    entries[count].is_dir = S_ISDIR(st.st_mode) ? 1 : 0;
    count++;
  }
  closedir(dir);

  qsort(entries, (size_t)count, sizeof(dir_entry), dir_entry_compare);
  *out_entries = entries;
  return count;
}

// HOME first, then each fixed location that is a folder now. That makes at most six entries, well
// within the 32 allocated.
int list_locations(dir_entry** out_entries) {
  static const char* const FILE_FIXED_LOCATIONS[] = {"/", "/run/media", "/media", "/mnt", "/home"};
  const int capacity = 32;
  *out_entries = nullptr;
  dir_entry* entries = (dir_entry*)calloc((size_t)capacity, sizeof(dir_entry));
  if (!entries) return -1;

  int count = 0;
  // HOME is offered whenever it is set: the user named it, even if it is gone.
  if (home_dir(entries[count].name, sizeof entries[count].name)) entries[count++].is_dir = 1;
  for (const char* location : FILE_FIXED_LOCATIONS) {
    if (!path_is_dir(location)) continue;
    path_copy(entries[count].name, sizeof entries[count].name, location);
    entries[count++].is_dir = 1;
  }
  *out_entries = entries;
  return count;
}
