// Save-state slots through real files with the fake game: paths, save, the browser records,
// load and what the user is told on every road, and a write that fails on a full disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "fake_game.h"
#include "file_bytes.h"
#include "frontend/frontend_state.h"
#include "frontend/log.h"
#include "frontend/picture.h"
#include "frontend/slots.h"
#include "frontend_fixture.h"
#include "test_platform.h"
#include "write_limit.h"

namespace {

struct SlotsTest : frontend_fixture {
  void SetUp() override {
    frontend_fixture::SetUp();
    fake.loaded = 1;
    fe.rom_ready = 1;
    fe.audio_device = 1;
    tp.open_device = 1;
  }
  // Every slot file lives in one folder per game under the test directory, named from the game's
  // id and its ROM fingerprint in hex, here fakegame and 1234ABCD.
  std::string slot_path(const char* file) { return dir.at("states/fakegame-1234ABCD/") + file; }
  // Saves the fake game at frame `frame` into the slot.
  int save_at(int32_t slot, uint32_t frame) {
    fake.frame_count = frame;
    // The picture is fetched before saving, so the container's thumbnail shows the frame being
    // saved.
    fetch_frame();
    return save_slot(slot);
  }
};

TEST_F(SlotsTest, SlotPathsNameTheGameAndRomSetAndCreateTheirFolder) {
  char path[FILE_PATH_MAX];
  // Asking for a path also creates the game's folder, as the next check shows.
  ASSERT_EQ(slot_file_path(7, path), 1);
  EXPECT_EQ(std::string(path), slot_path("slot07.fest"));
  EXPECT_TRUE(path_is_dir(dir.at("states/fakegame-1234ABCD").c_str()));
  ASSERT_EQ(slot_file_path(0, path), 1);
  EXPECT_EQ(std::string(path), slot_path("autosave.fest"));
  ASSERT_EQ(slot_file_path(10, path), 1);
  EXPECT_EQ(std::string(path), slot_path("slot10.fest"));
  // Only 0 to 10 are slots, with 0 being the autosave; any other number gives 0 and no path.
  EXPECT_EQ(slot_file_path(11, path), 0);
  EXPECT_EQ(slot_file_path(-1, path), 0);
  // With no fingerprint function the folder takes eight zeros in place of the hex fingerprint.
  fe.adapter_copy.rom_fingerprint = nullptr;
  ASSERT_EQ(slot_file_path(1, path), 1);
  EXPECT_EQ(std::string(path), dir.at("states/fakegame-00000000/slot01.fest"));
}

TEST_F(SlotsTest, ASavedSlotIsListedAndLoadsBackIntoTheGame) {
  // The slot record's frame counter comes from the frontend's counter (1234), not from the fake's
  // own frame count (42).
  fe.frame_counter = 1234;
  ASSERT_EQ(save_at(3, 42), 1);
  EXPECT_STREQ(fe.toast_text, "Saved to slot 3");
  // A save marks the records stale; the refresh below reads them again and clears the mark.
  EXPECT_EQ(fe.slots_dirty, 1);
  EXPECT_TRUE(path_is_file(slot_path("slot03.fest").c_str()));

  refresh_slot_info();
  EXPECT_EQ(fe.slots_dirty, 0);
  for (int32_t i = 0; i < FE_SLOTS; i++) {
    EXPECT_EQ(fe.slots[i].exists, i == 3 ? 1 : 0) << i;
    EXPECT_EQ(fe.slots[i].usable, i == 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(fe.slots[3].frame_counter, 1234u);
  // The thumbnail is half the 320 x 224 picture in each direction.
  EXPECT_EQ(fe.slots[3].thumb_width, 160);
  EXPECT_EQ(fe.slots[3].thumb_height, 112);
  EXPECT_NE(fe.slots[3].thumbnail, nullptr);
  EXPECT_STREQ(fe.slots[3].reason, "");

  // The game moves on, with inputs held and audio queued; the load takes it all back.
  fake.frame_count = 900;
  fe.running = 0;
  fe.input_word = 0x21;
  fe.pulse[8] = 2;
  fe.accumulator = 12.5;
  tp.queued = 4096;
  // The load must undo every change above: the fake's frame, the held and pulsed inputs, the
  // queued audio and the timing accumulator.
  ASSERT_EQ(load_slot(3), 1);
  EXPECT_EQ(fake.frame_count, 42u);
  EXPECT_EQ(fe.running, 1);
  EXPECT_EQ(fe.release_wait, 1);
  EXPECT_EQ(fe.input_word, 0u);
  EXPECT_EQ(fe.pulse[8], 0);
  EXPECT_EQ(fe.held[0], 1u);
  EXPECT_EQ(fake.input_word, 0u);
  EXPECT_EQ(tp.queued, 0u);
  EXPECT_EQ(fe.accumulator, 0.0);
  // The picture is fetched again from the restored game, so a pixel of frame 42 is what is shown.
  EXPECT_EQ(fe.frame[5 * 320 + 100], fake_game_pixel(100, 5, 42, 0));
  EXPECT_STREQ(fe.toast_text, "Loaded slot 3");
}

TEST_F(SlotsTest, TheAutosaveOnlyLogsAndContinuesWithItsOwnToast) {
  // The log is opened to a file so the autosave's line can be read back after closing it.
  log_file_open(fe.log_path);
  ASSERT_EQ(save_at(0, 77), 1);
  log_file_close();
  // A save to slot 0 leaves the toast text empty; only the log line tells of it.
  EXPECT_STREQ(fe.toast_text, "");
  std::string log = read_text(fe.log_path);
  EXPECT_NE(log.find("] autosaved to " + slot_path("autosave.fest") + "\n"), std::string::npos)
      << log;
  fake.frame_count = 5;
  ASSERT_EQ(load_slot(0), 1);
  EXPECT_EQ(fake.frame_count, 77u);
  EXPECT_STREQ(fe.toast_text, "Continued from autosave");
}

TEST_F(SlotsTest, AMissingSlotToastsAndLeavesTheGameAlone) {
  fake.frame_count = 10;
  // A slot with no file is refused with a toast only: the game keeps its frame and no menu or
  // dialog opens.
  EXPECT_EQ(load_slot(4), 0);
  EXPECT_STREQ(fe.toast_text, "Slot 4 is empty");
  EXPECT_EQ(load_slot(0), 0);
  EXPECT_STREQ(fe.toast_text, "No autosave yet");
  EXPECT_EQ(fake.frame_count, 10u);
  EXPECT_EQ(fe.running, 0);
  EXPECT_EQ(fe.menu_open, 0);
}

TEST_F(SlotsTest, ADamagedSlotOpensTheDialogAndTheRunningGameGoesOn) {
  ASSERT_EQ(save_at(4, 30), 1);
  file_bytes data = bytes_read(slot_path("slot04.fest"));
  // Offset 100 lies inside the thumbnail, which starts at 80, so only the checksum over the whole
  // file can see the change.
  data[100] ^= 1;
  ASSERT_TRUE(bytes_write(slot_path("slot04.fest"), data));
  // Starting with the magic but shorter than a container, this file is reported as truncated, not
  // as something other than a save state.
  ASSERT_TRUE(write_text(slot_path("autosave.fest"), "FESTATE1 and then some"));  // cut short
  fe.running = 1;
  fe.paused = 1;
  fake.frame_count = 31;

  // A file that is there but fails its checks opens the error dialog on top of the menu instead of
  // giving a toast.
  EXPECT_EQ(load_slot(4), 0);
  EXPECT_STREQ(fe.error_title, "Cannot load state");
  EXPECT_STREQ(fe.error_body,
               "Slot 4 could not be loaded:\nfile is damaged (checksum mismatch)\n\n"
               "The running game was not changed.");
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(fe.menu.page_stack[fe.menu.depth - 1], MENU_PAGE_ERROR);
  EXPECT_EQ(fake.frame_count, 31u);
  EXPECT_EQ(fe.running, 1);
  EXPECT_EQ(fe.paused, 1);

  EXPECT_EQ(load_slot(0), 0);
  EXPECT_STREQ(fe.error_body,
               "The autosave could not be loaded:\nfile is truncated\n\n"
               "The running game was not changed.");

  // The browser reads only the header and the thumbnail: damage beneath them shows at the load.
  refresh_slot_info();
  EXPECT_EQ(fe.slots[4].exists, 1);
  EXPECT_EQ(fe.slots[4].usable, 1);
  EXPECT_EQ(fe.slots[0].exists, 1);
  // The browser also catches a file too short for its header and keeps the parser's reason for it.
  EXPECT_STREQ(fe.slots[0].reason, "file is truncated");
}

TEST_F(SlotsTest, WhatIsNoSlotFileIsShownUnusableAndRefusedWithoutBeingRead) {
  ASSERT_EQ(save_at(6, 8), 1);
  file_bytes longer = bytes_read(slot_path("slot06.fest"));
  // One extra byte leaves the header whole but no longer agrees with the sizes it records.
  longer.push_back(0);
  struct hostile_case {
    int32_t slot;
    std::function<void(const std::string&)> make;
    std::string reason;  // "PATH" stands for the slot file's path
  };
  const hostile_case cases[] = {
      // A FIFO would make both the browser and the load wait for a writer for ever.
      {3, [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "PATH is not a file (a FIFO)"},
      {4, [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
       "PATH is not a file (a folder)"},
      // 3 GiB, sparse: reading it whole would take seconds and gigabytes.
      {5,
       [](const std::string& p) {
         // The magic is written first so the file is refused for its size alone.
         ASSERT_TRUE(write_text(p, "FESTATE1"));
         // Extending with truncate adds no data blocks, so 3 GiB costs almost no disk.
         ASSERT_EQ(truncate(p.c_str(), 3ll << 30), 0);
       },
       "file is too large"},
      {7, [&](const std::string& p) { ASSERT_TRUE(bytes_write(p, longer)); },
       "file is damaged (size mismatch)"},
  };
  // All hostile files are made before a single refresh, so each record is judged beside the
  // others.
  for (const hostile_case& c : cases) {
    char name[32];
    snprintf(name, sizeof name, "slot%02d.fest", c.slot);
    c.make(slot_path(name));
  }
  refresh_slot_info();
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.slot);
    char name[32];
    snprintf(name, sizeof name, "slot%02d.fest", c.slot);
    std::string reason = c.reason;
    // For the load's toast, a leading PATH becomes the full slot path.
    if (reason.rfind("PATH", 0) == 0) reason.replace(0, 4, slot_path(name));
    EXPECT_EQ(fe.slots[c.slot].exists, 1);
    EXPECT_EQ(fe.slots[c.slot].usable, 0);
    // The browser's text names the file alone; the load's names the whole path.
    std::string shown = c.reason;
    // For the browser's record, PATH becomes just the file name.
    if (shown.rfind("PATH", 0) == 0) shown.replace(0, 4, name);
    EXPECT_EQ(fe.slots[c.slot].reason, shown);
    // Cleared so that the check for slot 7 sees only what this load wrote.
    fe.error_body[0] = '\0';
    EXPECT_EQ(load_slot(c.slot), 0);
    if (c.slot == 7) {  // a file that could be read: the dialog gives the whole check's reason
      EXPECT_STREQ(fe.error_body,
                   "Slot 7 could not be loaded:\nfile is damaged (checksum mismatch)\n\nThe "
                   "running game was not changed.");
    } else {
      const std::string toast = "Slot " + std::to_string(c.slot) + " cannot be read: " + reason;
      // Long paths do not fit the toast, so the expected text is cut to the buffer's size less its
      // terminating NUL.
      EXPECT_EQ(fe.toast_text, toast.substr(0, sizeof fe.toast_text - 1));
    }
  }
  EXPECT_EQ(fe.slots[6].usable, 1);  // the good one beside them
}

TEST_F(SlotsTest, TheGamesRefusalOfTheBlobIsTheDialogsReason) {
  ASSERT_EQ(save_at(6, 8), 1);
  file_bytes data = bytes_read(slot_path("slot06.fest"));
  // The blob starts at 84 plus the thumbnail, after the 4-byte length field; byte 8 of it belongs
  // to the fake's frame count.
  data[84 + 2 * 160 * 112 + 8] ^= 1;  // the fake's frame count, under its own CRC
  // Resealing recomputes the container's CRC, so only the game's own check of its blob can refuse
  // it.
  bytes_reseal(&data);
  ASSERT_TRUE(bytes_write(slot_path("slot06.fest"), data));
  EXPECT_EQ(load_slot(6), 0);
  EXPECT_STREQ(fe.error_body,
               "Slot 6 could not be loaded:\nfake state is damaged\n\nThe running game was not "
               "changed.");
}

TEST_F(SlotsTest, ARemovedSlotFileLosesItsThumbnailButKeepsItsOldFigures) {
  fe.frame_counter = 99;
  ASSERT_EQ(save_at(2, 1), 1);
  refresh_slot_info();
  ASSERT_NE(fe.slots[2].thumbnail, nullptr);
  // Deleting the file between two refreshes shows what a record keeps once its file is gone.
  ASSERT_EQ(unlink(slot_path("slot02.fest").c_str()), 0);
  refresh_slot_info();
  EXPECT_EQ(fe.slots[2].exists, 0);
  EXPECT_EQ(fe.slots[2].thumbnail, nullptr);
  // The figures read earlier stay in the record; only the texture is released.
  EXPECT_EQ(fe.slots[2].frame_counter, 99u);
}

TEST_F(SlotsTest, AGameWithoutLoadStateGetsAnErrorInsteadOfACall) {
  ASSERT_EQ(save_at(5, 12), 1);
  // With both functions gone the load must refuse before calling into the game, and the fake's
  // frame count stays at 13.
  fe.adapter_copy.load_state = nullptr;
  fe.adapter_copy.validate_state = nullptr;
  fake.frame_count = 13;
  EXPECT_EQ(load_slot(5), 0);
  EXPECT_STREQ(fe.error_body,
               "Slot 5 could not be loaded:\nthis game cannot load save states\n\nThe running "
               "game was not changed.");
  EXPECT_EQ(fake.frame_count, 13u);
  refresh_slot_info();
  // The browser gives the same refusal, so the slot is never offered as loadable.
  EXPECT_EQ(fe.slots[5].usable, 0);
  EXPECT_STREQ(fe.slots[5].reason, "this game cannot load save states");
}

TEST_F(SlotsTest, AGameWithoutAStateToGiveSavesNothing) {
  // An unloaded fake gives no state to save, so no file may be created.
  fake.loaded = 0;
  EXPECT_EQ(save_slot(1), 0);
  EXPECT_STREQ(fe.toast_text, "Save failed: could not serialize the game state");
  EXPECT_FALSE(exists_at_all(slot_path("slot01.fest")));
}

TEST_F(SlotsTest, AFullDiskKeepsTheOldSlotFileAndSaysWhereItFailed) {
  ASSERT_EQ(save_at(8, 50), 1);
  const file_bytes before = bytes_read(slot_path("slot08.fest"));
  {
    // The write limit is far below the size of a container, which holds a 160 x 112 thumbnail of 2
    // bytes per pixel, so each save hits it partway.
    write_limit disk_full(1000);
    EXPECT_EQ(save_at(8, 60), 0);
    EXPECT_EQ(std::string(fe.toast_text),
              "Save failed: cannot write " + slot_path("slot08.fest") + " (file too large)");
    // The autosave fails the same way, with the same toast.
    EXPECT_EQ(save_at(0, 61), 0);
    EXPECT_EQ(std::string(fe.toast_text),
              "Save failed: cannot write " + slot_path("autosave.fest") + " (file too large)");
  }
  // The old slot 8 file is unchanged byte for byte after the failed save.
  EXPECT_EQ(bytes_read(slot_path("slot08.fest")), before);
  EXPECT_FALSE(exists_at_all(slot_path("autosave.fest")));
  // Nothing else is left in the folder by either failed save.
  EXPECT_EQ(names_in(dir.at("states/fakegame-1234ABCD")), std::set<std::string>{"slot08.fest"});
}

}  // namespace
