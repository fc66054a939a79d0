// bench_saves [FOLDER [ROUNDS]]: the writes a person waits for, on the file system that holds
// FOLDER (/tmp unless given). It loads the test cartridge, runs 60 frames, makes a data folder
// of its own under FOLDER and then, ROUNDS times (50 unless given), times a slot save (the
// quick-save hotkey) and the exit's writes (the autosave, settings.ini and an NVRAM file that
// changed). It prints the median and the slowest of each and removes its folder. The program's
// own log lines go to stderr.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"
#include "frontend/frontend_state.h"
#include "frontend/nvram_files.h"
#include "frontend/paths.h"
#include "frontend/settings_model.h"
#include "frontend/slots.h"

typedef std::chrono::steady_clock bench_clock;

static double ms_since(bench_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// The data folder and its sub-folders under root, set in fe as start-up sets them.
static int bench_data_folder(const std::string& root) {
  snprintf(fe.data_dir, sizeof fe.data_dir, "%s", root.c_str());
  path_join(fe.settings_path, sizeof fe.settings_path, fe.data_dir, "settings.ini");
  path_join(fe.states_dir, sizeof fe.states_dir, fe.data_dir, "states");
  path_join(fe.nvram_dir, sizeof fe.nvram_dir, fe.data_dir, "nvram");
  path_join(fe.screenshots_dir, sizeof fe.screenshots_dir, fe.data_dir, "screenshots");
  path_join(fe.movies_dir, sizeof fe.movies_dir, fe.data_dir, "movies");
  return path_make_dirs(fe.states_dir) && path_make_dirs(fe.nvram_dir);
}

static int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  if (remove(path) != 0) std::fprintf(stderr, "bench_saves: cannot remove %s\n", path);
  return 0;
}

// The folder and all it holds, deepest first, never through a link; no shell, so any name will
// do.
static void remove_tree(const std::string& root) {
  nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

int main(int argc, char** argv) {
  const char* folder = argc > 1 ? argv[1] : "/tmp";
  const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 50;
  if (argc > 3 || rounds < 1) {
    std::fputs("usage: bench_saves [FOLDER [ROUNDS >= 1]]\n", stderr);
    return 2;
  }
  char message[512] = "";
  if (!bench_load_cartridge(0, message, sizeof message) ||
      !bench_run_frames(60, message, sizeof message)) {
    std::fprintf(stderr, "bench_saves: %s\n", message);
    return 1;
  }
  std::string root = std::string(folder) + "/bench_saves.XXXXXX";
  if (!mkdtemp(&root[0]) || !bench_data_folder(root)) {
    std::fprintf(stderr, "bench_saves: cannot make a data folder under %s\n", folder);
    return 1;
  }

  std::vector<double> slot_ms, exit_ms;
  int failures = 0;
  for (long r = 0; r < rounds; r++) {
    bench_clock::time_point start = bench_clock::now();
    failures += !save_slot(1);
    slot_ms.push_back(ms_since(start));

    fe.nvram_retry = 1;  // written as when the scores changed
    start = bench_clock::now();
    failures += !save_slot(0);
    save_settings();
    save_nvram();
    exit_ms.push_back(ms_since(start));
    failures += fe.write_failure[WRITE_SETTINGS][0] != 0 || fe.write_failure[WRITE_NVRAM][0] != 0;
  }
  remove_tree(root);
  bench_release_cartridge();
  if (failures) {
    std::fprintf(stderr, "bench_saves: %d writes failed\n", failures);
    return 1;
  }
  std::printf("%s, %ld rounds\n", folder, rounds);
  std::printf("slot save:   %7.3f ms median, %7.3f ms slowest\n", bench_median(slot_ms),
              *std::max_element(slot_ms.begin(), slot_ms.end()));
  std::printf("exit writes: %7.3f ms median, %7.3f ms slowest (autosave, settings, NVRAM)\n",
              bench_median(exit_ms), *std::max_element(exit_ms.begin(), exit_ms.end()));
  return 0;
}
