// The Save State and Load State pages over real slot files of the fake game: their rows, saving
// into an empty or a used slot, loading with and without a running game, deleting, Back, and the
// preview of the slot under the cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "frontend/frontend_state.h"
#include "frontend/picture.h"
#include "frontend/slots.h"
#include "menu_fixture.h"
#include "ui/text.h"

namespace {

// Slot 2's save time is forced to this value after every re-read, so its row, dialog and preview
// caption all show SAVED_TEXT.
const int64_t SAVED_AT = 1700000000;  // 2023-11-14 22:13:20 UTC
const char SAVED_TEXT[] = "2023-11-14 22:13";
const char SUBTITLE[] = "Thumbnails show the moment each slot was saved";

// Each test starts with a ROM ready and fe.slot at 2. On disk, slot 2 holds frame 42, the autosave
// (slot 0) holds frame 7, and slot 5 is a file too short to use. Every other slot is empty.
class SlotPages : public menu_fixture {
 protected:
  void SetUp() override {
    menu_fixture::SetUp();
    // Setting the zone to UTC makes SAVED_AT format as SAVED_TEXT on any machine. Without it, the
    // expected dates would follow the host's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    rom_ready();
    fe.slot = 2;
    // Slot 2 and the autosave hold the game at frames 42 and 7; slot 5 is damaged.
    fake.frame_count = 42;
    fetch_frame();
    ASSERT_EQ(save_slot(2), 1);
    fake.frame_count = 7;
    ASSERT_EQ(save_slot(0), 1);
    ASSERT_TRUE(write_text(slot_path("slot05.fest"), "FESTATE1 but nothing more"));
    // The counter is cleared so that a later load shows as it jumping to 42 (slot 2) or 7
    // (autosave).
    fake.frame_count = 0;
    // This reads the records from the files just written. Without it the pages would still list
    // every slot as it was before SetUp.
    reread();
  }
  // The records re-read, with a known save time on slot 2.
  void reread() {
    // The fixed time and count are applied after the read, because a fresh read would replace them
    // with the real ones.
    refresh_slot_info();
    fe.slots[2].save_time = SAVED_AT;
    fe.slots[2].frame_counter = 1234;
  }
  // Slot files are named slotNN.fest with two digits, e.g. slot 4 is slot04.fest.
  std::string slot_path(const char* file) { return dir.at("states/fakegame-1234ABCD/") + file; }
  // The row of slot i on the page on top (the Load State page lists the autosave first).
  int32_t row_of(int32_t i) { return menu_top_page() == MENU_PAGE_LOAD_STATE ? i : i - 1; }
  // This selects and presses Enter in a single frame. row_of reads the page on top, so call it
  // only after open_on or stack. For example, slot 4 is row 3 on the Save page but row 4 on the
  // Load page.
  void activate(int32_t i) {
    select(row_of(i));
    fe.menu.nav_accept = 1;
    frame();
  }
};

// Saving may overwrite any slot, so all ten rows are enabled, including the empty ones and the
// unusable slot 5.
TEST_F(SlotPages, TheSaveStatePageListsTheTenSlotsAllOpen) {
  open_on(MENU_PAGE_SAVE_STATE);
  frame();
  const std::vector<menu_row> list = rows.of(MENU_PAGE_SAVE_STATE);
  ASSERT_EQ(list.size(), 10u);
  for (int32_t i = 1; i <= 10; i++) {
    const menu_row& row = list[size_t(i - 1)];
    EXPECT_EQ(row.label, i == 2 ? "Slot 2  *" : "Slot " + std::to_string(i));
    EXPECT_EQ(row.value, i == 2 ? SAVED_TEXT : i == 5 ? "Unusable" : "Empty") << i;
    EXPECT_TRUE(row.enabled) << i;
    // Only the unusable slot carries a hint, and its text is the reason taken from the slot
    // records.
    EXPECT_EQ(row.has_hint, i == 5) << i;
  }
  EXPECT_EQ(list[4].hint, fe.slots[5].reason);
  EXPECT_STRNE(fe.slots[5].reason, "");
  EXPECT_NE(rec.find_text("Save State"), nullptr);
  EXPECT_NE(rec.find_text(SUBTITLE), nullptr);
}

// The autosave takes row 0, so 11 rows. Of the slots, only slot 2 is enabled: the empty ones and
// the unusable slot 5 cannot be loaded.
TEST_F(SlotPages, TheLoadStatePageListsTheAutosaveFirstAndOpensOnlyUsableSlots) {
  open_on(MENU_PAGE_LOAD_STATE);
  frame();
  const std::vector<menu_row> list = rows.of(MENU_PAGE_LOAD_STATE);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[0].label, "Autosave");
  EXPECT_TRUE(list[0].enabled);
  for (int32_t i = 1; i <= 10; i++) {
    EXPECT_EQ(list[size_t(i)].enabled, i == 2) << i;
  }
  // An empty slot does nothing.
  activate(3);
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_LOAD_STATE));
  EXPECT_EQ(fe.running, 0);
}

TEST_F(SlotPages, SavingIntoAnEmptySlotFromThePauseMenuReturnsToTheGame) {
  fe.running = 1;
  stack({MENU_PAGE_PAUSE, MENU_PAGE_SAVE_STATE});
  fake.frame_count = 300;
  // Saving from the pause menu closes the menu. The slot becomes the current one and its record is
  // usable without waiting for a frame.
  activate(4);
  EXPECT_TRUE(path_is_file(slot_path("slot04.fest").c_str()));
  EXPECT_EQ(fe.slot, 4);
  EXPECT_EQ(fe.slots[4].usable, 1);  // re-read at once
  EXPECT_EQ(fe.menu_open, 0);
  EXPECT_STREQ(fe.toast_text, "Saved to slot 4");
}

TEST_F(SlotPages, SavingIntoAnEmptySlotFromTheMainMenuReturnsToIt) {
  fe.running = 1;
  stack({MENU_PAGE_MAIN, MENU_PAGE_SAVE_STATE});
  // With the Main Menu underneath, the Save page is popped instead of the menu closing.
  activate(7);
  EXPECT_TRUE(path_is_file(slot_path("slot07.fest").c_str()));
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(fe.menu.depth, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_MAIN));
}

TEST_F(SlotPages, SavingOverAUsedSlotAsksFirstAndYesSavesAndResumes) {
  fe.running = 1;
  stack({MENU_PAGE_PAUSE, MENU_PAGE_SAVE_STATE});
  // Slot 2 is in use, so Enter raises a dialog instead of saving. Its text quotes the save time
  // that reread set.
  activate(2);
  ASSERT_EQ(menu_top_page(), int32_t(MENU_PAGE_CONFIRM));
  EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_SAVE_SLOT));
  EXPECT_EQ(fe.confirm_value, 2);
  EXPECT_STREQ(fe.confirm_text, "Overwrite slot 2 (saved 2023-11-14 22:13)?");
  fake.frame_count = 999;
  // The dialog's cursor starts on row 1. Left, read in the same frame before Enter, moves it to
  // Yes.
  fe.menu.nav_left = 1;
  fe.menu.nav_accept = 1;
  frame();
  EXPECT_EQ(fe.menu_open, 0);
  // This calls refresh_slot_info directly rather than reread, so the real time of the new save is
  // kept and must differ from SAVED_AT.
  refresh_slot_info();
  EXPECT_NE(fe.slots[2].save_time, SAVED_AT);
}

TEST_F(SlotPages, LoadingWithoutAGameResumesItAndTheAutosaveKeepsTheSlot) {
  struct load_case {
    int32_t slot;
    uint32_t frame;
    int32_t slot_after;
  };
  // Slot 2 loads frame 42 and becomes the current slot. The autosave loads frame 7 but leaves
  // fe.slot at its earlier 5.
  for (const load_case& c : {load_case{2, 42, 2}, load_case{0, 7, 5}}) {
    fe.running = 0;
    fe.slot = 5;
    stack({MENU_PAGE_MAIN, MENU_PAGE_LOAD_STATE});
    activate(c.slot);
    EXPECT_EQ(fake.frame_count, c.frame);
    EXPECT_EQ(fe.running, 1);
    EXPECT_EQ(fe.menu_open, 0);
    EXPECT_EQ(fe.slot, c.slot_after);
  }
}

TEST_F(SlotPages, LoadingWhileAGameRunsAsksWithTheRowsLabel) {
  fe.running = 1;
  stack({MENU_PAGE_PAUSE, MENU_PAGE_LOAD_STATE});
  activate(2);
  ASSERT_EQ(menu_top_page(), int32_t(MENU_PAGE_CONFIRM));
  EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_LOAD_SLOT));
  EXPECT_EQ(fe.confirm_value, 2);
  // The dialog embeds the row's label as it stands, marker included.
  EXPECT_STREQ(fe.confirm_text, "Load Slot 2  *? Unsaved progress will be lost.");
  EXPECT_EQ(fake.frame_count, 0u);  // nothing loaded yet
  fe.menu.nav_up = 1;
  fe.menu.nav_accept = 1;
  frame();
  EXPECT_EQ(fake.frame_count, 42u);
  EXPECT_EQ(fe.menu_open, 0);
}

TEST_F(SlotPages, DeleteAsksForAUsedSlotOnBothPagesButNotForTheAutosaveOrAnEmptySlot) {
  for (int32_t page : {MENU_PAGE_SAVE_STATE, MENU_PAGE_LOAD_STATE}) {
    for (int32_t i : {2, 5}) {
      open_on(page);
      select(row_of(i));
      // Row action 2 is Delete. Both the used slot 2 and the unusable slot 5 ask before deleting,
      // on either page.
      fe.menu.row_action = 2;
      frame();
      ASSERT_EQ(menu_top_page(), int32_t(MENU_PAGE_CONFIRM)) << page << " " << i;
      EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_DELETE_SLOT));
      EXPECT_EQ(fe.confirm_value, i);
      EXPECT_EQ(fe.confirm_text, "Delete slot " + std::to_string(i) + "?");
    }
  }
  open_on(MENU_PAGE_LOAD_STATE);
  // On the Load page, the autosave (row 0) and the empty slot 3 ignore Delete and no dialog opens.
  for (int32_t i : {0, 3}) {
    select(row_of(i));
    fe.menu.row_action = 2;
    frame();
    EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_LOAD_STATE)) << i;
  }
  // Tab (row action 1) is not Delete.
  select(row_of(2));
  fe.menu.row_action = 1;
  frame();
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_LOAD_STATE));

  // "Yes" removes the file; the page shows the slot empty from the next frame.
  fe.menu.row_action = 2;
  frame();
  fe.menu.nav_left = 1;
  fe.menu.nav_accept = 1;
  frame();
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_LOAD_STATE));
  EXPECT_FALSE(exists_at_all(slot_path("slot02.fest")));
  // The rows are rebuilt from the records on the next frame, so one more frame is needed before
  // slot 2 reads Empty.
  frame();
  EXPECT_EQ(rows.of(MENU_PAGE_LOAD_STATE)[2].value, "Empty");
}

TEST_F(SlotPages, BackPopsThePage) {
  stack({MENU_PAGE_PAUSE, MENU_PAGE_LOAD_STATE});
  fe.running = 1;
  fe.menu.nav_back = 1;
  frame();
  EXPECT_EQ(fe.menu.depth, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_PAUSE));
  EXPECT_EQ(fe.menu_open, 1);
}

TEST_F(SlotPages, ThePreviewShowsTheThumbnailTurnedOrWhyTheSlotCannotBeUsed) {
  // Beside the list: 555 x 450 from (665, 150); the turned 3:4 box is 337 x 450.
  open_on(MENU_PAGE_LOAD_STATE);
  select(2);
  ASSERT_EQ(rec.copies.size(), 1u);
  const recorded_copy& copy = rec.copies[0];
  EXPECT_EQ(copy.texture, fe.slots[2].thumbnail);
  EXPECT_EQ(copy.angle, 270.0);
  EXPECT_EQ(copy.dest.w, 449);  // 337 / 0.75, unturned
  EXPECT_EQ(copy.dest.h, 337);
  // The picture is centred on the box: x is 665 + (-112 / 2) = 609 and y is 150 + 113 / 2 = 206.
  // Turned about its centre, it fills the 337 x 450 box.
  EXPECT_EQ(copy.dest.x, 665 + (337 - 449) / 2);
  EXPECT_EQ(copy.dest.y, 150 + (450 - 337) / 2);
  // Its caption inside the frame under it, no wider than the picture: on two lines here.
  const auto in_panel = [this](const std::string& text) -> const recorded_text* {
    for (const recorded_text& t : rec.texts) {
      if (t.text == text && t.x == 665) return &t;
    }
    return nullptr;
  };
  const recorded_text* when = in_panel("2023-11-14 22:13");
  const recorded_text* frames = in_panel("1234 frames played");
  ASSERT_NE(when, nullptr);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(when->x, 665);
  EXPECT_EQ(when->y, 150 + 450 + 12);
  EXPECT_EQ(frames->x, 665);
  EXPECT_EQ(frames->y, 150 + 450 + 12 + text_line_height(20));
  EXPECT_EQ(when->color, 0xffcec2beu);
  const std::vector<SDL_Rect> frame = rec.round_rects(0xff2e221e, 10);
  ASSERT_EQ(frame.size(), 1u);
  // The rounded frame ends 8 pixels below the second caption line.
  EXPECT_EQ(frame[0].y + frame[0].h, frames->y + text_line_height(20) + 8) << "the frame holds it";
  for (const recorded_text& t : rec.texts) EXPECT_NE(t.align, 1) << t.text;  // no word in the box

  // Unturned, the picture is wide enough for the caption on one line.
  fe.settings.rotation = 0;
  select(2);
  EXPECT_NE(rec.find_text("2023-11-14 22:13   -   1234 frames played"), nullptr);
  fe.settings.rotation = 3;

  // Slot 5 has no picture. Unusable is centred at x 665 + 168 = 833 and y 359, and the reason sits
  // on the caption line at y 612 = 150 + 450 + 12.
  select(5);
  EXPECT_TRUE(rec.copies.empty());
  const recorded_text* word = nullptr;
  for (const recorded_text& t : rec.texts) {
    if (t.text == "Unusable" && t.align == 1) word = &t;
  }
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->x, 665 + 337 / 2);
  EXPECT_EQ(word->y, 150 + 225 - 16);
  const recorded_text* reason = nullptr;
  for (const recorded_text& t : rec.texts) {
    if (t.text == fe.slots[5].reason && t.y == 612) reason = &t;
  }
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->color, 0xff78a0ffu);

  // For an empty slot, the word appears once, centred in the box, and nothing is drawn on the
  // caption line.
  select(3);
  int32_t empty_words = 0;
  for (const recorded_text& t : rec.texts) empty_words += t.text == "Empty" && t.align == 1;
  EXPECT_EQ(empty_words, 1);
  for (const recorded_text& t : rec.texts) EXPECT_NE(t.y, 612) << t.text;
}

TEST_F(SlotPages, AUsableSlotWithoutAThumbnailShowsAnEmptyBoxNotUnusable) {
  // The thumbnail is freed and the pointer cleared, so the slot stays usable with no picture to
  // copy.
  SDL_DestroyTexture(fe.slots[2].thumbnail);
  fe.slots[2].thumbnail = nullptr;
  open_on(MENU_PAGE_LOAD_STATE);
  select(2);
  EXPECT_TRUE(rec.copies.empty());
  for (const recorded_text& t : rec.texts) {
    if (t.align == 1) {
      EXPECT_TRUE(t.text != "Unusable" && t.text != "Empty") << t.text;
    }
  }
  bool box = false;
  for (const recorded_fill& f : rec.fills) box = box || (f.color == 0xff120c0a && f.x == 665);
  EXPECT_TRUE(box);
  EXPECT_NE(rec.find_text("1234 frames played"), nullptr);
  EXPECT_TRUE(rows.of(MENU_PAGE_LOAD_STATE)[2].enabled);  // and it still loads
}

}  // namespace
