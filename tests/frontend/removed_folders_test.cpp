// The data folder removed while the game runs (by hand, by a clean-up tool): every writer makes
// its folder again before it writes, as slot saves always did, so that the scores, the settings,
// a screenshot and a movie are kept and not lost to "no such file or directory".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_game.h"
#include "frontend/dir_listing.h"
#include "frontend/frontend_state.h"
#include "frontend/movies.h"
#include "frontend/nvram_files.h"
#include "frontend/picture.h"
#include "frontend/screenshot.h"
#include "frontend/settings_model.h"
#include "frontend/slots.h"
#include "frontend_fixture.h"

namespace {

struct RemovedFoldersTest : frontend_fixture {
  void SetUp() override {
    frontend_fixture::SetUp();
    fake.loaded = 1;  // as after the descriptor's load_rom
    fe.rom_ready = 1;
    fe.running = 1;
    fetch_frame();
  }
};

// The regular files in a folder; 0 when it cannot be listed.
int files_in(const char* folder) {
  dir_entry* entries = nullptr;
  const int count = list_dir(folder, &entries);
  int files = 0;
  for (int i = 0; i < count; i++) files += !entries[i].is_dir;
  free(entries);
  return files;
}

}  // namespace

TEST_F(RemovedFoldersTest, EveryWriterMakesItsFolderAgainAfterTheDataFolderWasRemoved) {
  struct writer_case {
    const char* what;
    std::function<void()> write;
    std::function<int()> written;  // the file is there
    const char* failure;           // the start of a toast that must not show
  };
  const writer_case cases[] = {
      {"the NVRAM file", [] { save_nvram(); },
       [&] { return int(exists_at_all(dir.at("nvram/fakegame-1234ABCD.nv"))); },
       "NVRAM save failed"},
      {"a screenshot", [] { take_screenshot(); }, [] { return files_in(fe.screenshots_dir); },
       "Screenshot failed"},
      {"a movie",
       [] {
         movie_start_recording();
         movie_stop_recording();
       },
       [] { return files_in(fe.movies_dir); }, "Cannot write"},
      {"settings.ini", [] { save_settings(); }, [] { return int(exists_at_all(fe.settings_path)); },
       "Could not write settings"},
      {"a slot", [] { save_slot(2); },
       [&] { return int(exists_at_all(dir.at("states/fakegame-1234ABCD/slot02.fest"))); },
       "Save failed"},
  };
  for (const writer_case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_tree(dir.path());
    ASSERT_FALSE(exists_at_all(dir.path()));
    fe.toast_text[0] = '\0';
    c.write();
    EXPECT_GT(c.written(), 0) << fe.toast_text;
    EXPECT_NE(std::string(fe.toast_text).rfind(c.failure, 0), 0u) << fe.toast_text;
  }
}
