// Folder listings for the ROM browser and the movie search: the entries of a folder in the
// browser's order, and the fixed list of places the browser starts from.
#pragma once

#include <cstdint>

// One row of a folder listing.
struct dir_entry {
  char name[512];  // entry name, cut to 511 characters
  int32_t is_dir;  // 1 = folder (links followed), 0 = anything else
};

// Lists the folder: hidden names (leading '.') and entries that cannot be examined are left
// out; folders come first, then names in case-insensitive order. Returns the number of entries
// and the array in *out_entries (allocated even when empty; the caller frees it with free()),
// or -1 and a null array when the folder cannot be opened or memory ran out.
int list_dir(const char* folder, dir_entry** out_entries);

// qsort order of listings: folders before everything else, then strcasecmp of the names.
int dir_entry_compare(const void* a, const void* b);

// The browser's starting places: HOME when set, then "/", "/run/media", "/media", "/mnt" and
// "/home" when they are folders; every entry is marked as a folder. Returns the count and the
// array in *out_entries (the caller frees it with free()), or -1 without memory.
int list_locations(dir_entry** out_entries);
