// Scratch folders and file helpers for the frontend tests.
#include "scratch_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

// The nftw callback: it returns 0 even when a removal fails, so the walk goes on. With FTW_DEPTH a
// folder's contents are visited before the folder, so the folder is already empty when remove()
// reaches it.
static int scratch_remove(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// mkdtemp fills in the six X's in place. When it fails, root_ stays empty, path() gives "" and the
// destructor removes nothing.
scratch_dir::scratch_dir() {
  char name[] = "/tmp/fe_test_XXXXXX";
  if (mkdtemp(name)) root_ = name;
}

scratch_dir::~scratch_dir() {
  if (!root_.empty()) remove_tree(root_);
}

void remove_tree(const std::string& path) {
  // FTW_PHYS makes links get removed themselves rather than followed. The 16 is the most folders
  // nftw keeps open at once.
  nftw(path.c_str(), scratch_remove, 16, FTW_DEPTH | FTW_PHYS);
}

bool write_text(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // False when the file could not be opened or the write failed.
  return bool(out);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool exists_at_all(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* item = readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

std::vector<std::string> names_for_coming_seconds(const char* format, int count) {
  std::vector<std::string> names;
  const time_t now = time(nullptr);
  // For a count of 3 this gives the names for now, now+1 and now+2. A count of 0 or less gives
  // none.
  for (time_t t = now; t < now + count; t++) {
    char name[256] = "";
    struct tm local;
    // When localtime_r fails, the name stays "" and is still added, so there is one entry for each
    // second.
    if (localtime_r(&t, &local)) strftime(name, sizeof name, format, &local);
    names.push_back(name);
  }
  return names;
}
