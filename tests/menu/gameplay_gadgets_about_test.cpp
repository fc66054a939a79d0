// The Gameplay page over a descriptor with awkward DIP switches (a shared value, no choices, a
// count beyond the table, words the settings do not keep), the Gadgets page and the editor with
// out-of-range positions and sizes named as the composition draws them, and the About page's
// lines.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/composition.h"
#include "frontend/frontend_state.h"
#include "menu/gadget_pages.h"
#include "menu_fixture.h"
#include "ui/text.h"

namespace {

// --- Gameplay

adapter_dip_switch make_switch(const char* label, int32_t word, uint16_t mask, uint16_t def,
                               uint64_t count, std::vector<adapter_dip_choice> choices) {
  // Choices past ADAPTER_DIP_CHOICES_MAX are dropped here. choice_count keeps whatever count is
  // passed, so the count can exceed the filled table, as with "Many" and its 1000000.
  adapter_dip_switch dip = {};
  dip.id = label;
  dip.label = label;
  dip.word = word;
  dip.mask = mask;
  dip.default_value = def;
  dip.choice_count = count;
  for (size_t i = 0; i < choices.size() && i < ADAPTER_DIP_CHOICES_MAX; i++) {
    dip.choices[i] = choices[i];
  }
  return dip;
}

// Choice i sits at i << 8, so the values step by 0x100. Every one of the twenty stays inside the
// "Many" mask 0x1F00, since that mask holds values up to 31 << 8.
std::vector<adapter_dip_choice> twenty_choices() {
  static const char* const names[20] = {"C0",  "C1",  "C2",  "C3",  "C4",  "C5",  "C6",
                                        "C7",  "C8",  "C9",  "C10", "C11", "C12", "C13",
                                        "C14", "C15", "C16", "C17", "C18", "C19"};
  std::vector<adapter_dip_choice> out;
  for (uint64_t i = 0; i < 20; i++) out.push_back({names[i], i << 8});
  return out;
}

// The page shows the switches in this order, and the tests address them by row index. Lives is 0,
// Empty 1, Many 2, Word 7 at 3 and Word -1 at 4. Restore Defaults follows at 5 and, while a game
// runs, Restart Now to Apply at 6.
const adapter_dip_switch awkward_dips[] = {
    // Two choices share a value: the later one is current.
    make_switch("Lives", 0, 0x000C, 0x0004, 4,
                {{"One", 0x0}, {"Two", 0x4}, {"Two (again)", 0x4}, {"Three", 0x8}}),
    make_switch("Empty", 0, 0x0010, 0x0010, 0, {}),
    // A count beyond the 20 the table holds.
    make_switch("Many", 1, 0x1F00, 0x0000, 1000000, twenty_choices()),
    make_switch("Word 7", 7, 0x0001, 0x0001, 2, {{"Off", 0}, {"On", 1}}),
    make_switch("Word -1", -1, 0x0001, 0x0001, 2, {{"Off", 0}, {"On", 1}}),
};

class GameplayPage : public menu_fixture {
 protected:
  const game_adapter* game() override {
    // The descriptor is built once from the fake descriptor with only the switch fields replaced.
    // dip_word_count 2 means the settings keep words 0 and 1 only, so "Word 7" and "Word -1" fall
    // outside it.
    static game_adapter descriptor = [] {
      game_adapter d = fake_game_descriptor;
      d.dip_switches = awkward_dips;
      d.dip_switch_count = 5;
      d.dip_word_count = 2;
      return d;
    }();
    return &descriptor;
  }
  void SetUp() override {
    menu_fixture::SetUp();
    stack({MENU_PAGE_MAIN, MENU_PAGE_GAMEPLAY});
  }
  uint16_t* words() { return fe.settings.dip_words; }
  std::string value_of(const char* label) {
    const menu_row* row = rows.find(MENU_PAGE_GAMEPLAY, label);
    return row ? (row->has_value ? row->value : "<none>") : "<absent>";
  }
  // The row is selected and one latch is raised through a member pointer into menu_state. Two
  // frames then run, so the rows recorded last come after the latch was taken and value_of reads
  // the stepped value.
  void step_row(int32_t row, int32_t menu_state::*latch) {
    select(row);
    fe.menu.*latch = 1;
    frame();
    frame();
  }
};

// Each switch counted by dip_word_count clears its mask and ORs in its default. Word 0: 0xFFFF &
// ~0xC | 0x4 = 0xFFF7, and Empty's default 0x10 equals its mask, so the word stays 0xFFF7. Word 1:
// 0xFFFF & ~0x1F00 = 0xE0FF. Words 2 and 3 read 0xFFFF because no switch within the word count
// writes them.
TEST_F(GameplayPage, DefaultsSkipTheWordsTheSettingsCannotKeep) {
  EXPECT_EQ(words()[0], 0xFFF7);  // Lives 0x4 under 0xC, Empty 0x10 under 0x10
  EXPECT_EQ(words()[1], 0xE0FF);  // Many 0 under 0x1F00
  EXPECT_EQ(words()[2], 0xFFFF);
  EXPECT_EQ(words()[3], 0xFFFF);
}

TEST_F(GameplayPage, TheLaterOfTwoEqualChoicesShowsAndStepsWrapBothWays) {
  frame();
  EXPECT_EQ(rows.labels(MENU_PAGE_GAMEPLAY),
            (std::vector<std::string>{"Lives", "Empty", "Many", "Word 7", "Word -1",
                                      "Restore Defaults"}));
  EXPECT_NE(rec.find_text("Cabinet DIP switches - applied when the game is next started or "
                          "restarted"),
            nullptr);
  // Lives starts at "Two (again)" because the default 0x4 matches both Two and Two (again). Right
  // moves to Three (0x8), giving 0xFFF3 | 0x8 = 0xFFFB. A second right wraps past the end to One,
  // and left from One wraps back to Three.
  EXPECT_EQ(value_of("Lives"), "Two (again)");
  step_row(0, &menu_state::nav_right);
  EXPECT_EQ(value_of("Lives"), "Three");
  EXPECT_EQ(words()[0], 0xFFFB);
  step_row(0, &menu_state::nav_right);
  EXPECT_EQ(value_of("Lives"), "One");
  step_row(0, &menu_state::nav_left);
  EXPECT_EQ(value_of("Lives"), "Three");
}

TEST_F(GameplayPage, BitsThatMatchNoChoiceShowTheFirstAndOneStepRightSelectsTheSecond) {
  words()[0] = 0xFFFF;  // 0xC under Lives' mask: no choice has it
  frame();
  // 0xFFFF & 0xC = 0xC matches no choice, so the first choice is shown and treated as current. One
  // step right therefore writes index 1's value, 0x4, giving 0xFFF3 | 0x4.
  EXPECT_EQ(value_of("Lives"), "One");
  step_row(0, &menu_state::nav_right);
  EXPECT_EQ(words()[0], 0xFFF7);                // the second choice's 0x4
  EXPECT_EQ(value_of("Lives"), "Two (again)");  // which the third shares
}

TEST_F(GameplayPage, ASwitchWithoutChoicesOrWithAWordOutOfRangeShowsNoValueAndIgnoresSteps) {
  frame();
  for (const char* label : {"Empty", "Word 7", "Word -1"}) {
    const menu_row* row = rows.find(MENU_PAGE_GAMEPLAY, label);
    ASSERT_NE(row, nullptr) << label;
    EXPECT_FALSE(row->has_value) << label;
    EXPECT_FALSE(row->has_step) << label;
  }
  // The words are compared whole after every latch on rows 1, 3 and 4. Neither left, right nor
  // Enter may write any word or leave the page.
  uint16_t before[FE_MAX_DIP_WORDS];
  memcpy(before, words(), sizeof before);
  for (int32_t row : {1, 3, 4}) {
    for (int32_t menu_state::*latch :
         {&menu_state::nav_left, &menu_state::nav_right, &menu_state::nav_accept}) {
      step_row(row, latch);
      EXPECT_EQ(memcmp(before, words(), sizeof before), 0) << row;
      EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_GAMEPLAY));
    }
  }
}

TEST_F(GameplayPage, AChoiceCountBeyondTheTableStopsAtTwenty) {
  frame();
  // Only twenty entries are filled despite a count of 1000000, so stepping stays within C0..C19.
  // Left from C0 wraps to C19, which writes 0xE0FF | 0x1300 = 0xF3FF, and right from C19 returns
  // to C0.
  EXPECT_EQ(value_of("Many"), "C0");
  step_row(2, &menu_state::nav_left);  // wraps to the twentieth, not beyond the table
  EXPECT_EQ(value_of("Many"), "C19");
  EXPECT_EQ(words()[1], 0xF3FF);  // 19 << 8 under 0x1F00
  step_row(2, &menu_state::nav_right);
  EXPECT_EQ(value_of("Many"), "C0");
}

TEST_F(GameplayPage, RestoreDefaultsChangesOnlyTheBitsUnderEachMask) {
  // Word 0 starts with Lives' bits clear and Empty's 0x10 already set. Restore Defaults ORs each
  // default under its mask: 0x1230 | 0x4 | 0x10 = 0x1234. Many's default is 0, so word 1 stays at
  // zero.
  words()[0] = 0x1230;
  words()[1] = 0x0000;
  frame();
  step_row(5, &menu_state::nav_accept);
  EXPECT_EQ(words()[0], 0x1234);  // Lives 0x4, Empty 0x10: the other bits stay
  EXPECT_EQ(words()[1], 0x0000);
  EXPECT_EQ(words()[2], 0xFFFF);
}

TEST_F(GameplayPage, RestartingToApplyIsOfferedOnlyWhileAGameRunsAndAsksFirst) {
  frame();
  // The restart row is missing until game_running() is called. Once shown it is row 6, and
  // accepting it opens the confirm page with CONFIRM_RESTART rather than restarting at once.
  EXPECT_EQ(rows.find(MENU_PAGE_GAMEPLAY, "Restart Now to Apply"), nullptr);
  game_running();
  frame();
  ASSERT_NE(rows.find(MENU_PAGE_GAMEPLAY, "Restart Now to Apply"), nullptr);
  step_row(6, &menu_state::nav_accept);
  ASSERT_EQ(menu_top_page(), int32_t(MENU_PAGE_CONFIRM));
  EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_RESTART));
  EXPECT_STREQ(fe.confirm_text,
               "Restart the game with the new switch settings? Unsaved progress will be lost.");
}

// --- Gadgets

class GadgetPages : public menu_fixture {
 protected:
  const game_adapter* game() override { return &cobaltin_adapter; }
  void SetUp() override {
    menu_fixture::SetUp();
    stack({MENU_PAGE_MAIN, MENU_PAGE_GADGETS});
  }
};

// All five gadgets start Off. FPS and Frame Time carry no hint; Input Display and both Score rows
// do.
TEST_F(GadgetPages, ThisGameHasFiveGadgetsWithTheirHints) {
  frame();
  const std::vector<menu_row> list = rows.of(MENU_PAGE_GADGETS);
  ASSERT_EQ(list.size(), 5u);
  const char* const labels[5] = {"FPS", "Frame Time", "Input Display", "Score (Player 1)",
                                 "Score (Player 2)"};
  for (size_t i = 0; i < 5; i++) {
    EXPECT_EQ(list[i].label, labels[i]);
    EXPECT_EQ(list[i].value, "Off");
    EXPECT_EQ(list[i].has_hint, i >= 2) << i;
  }
  EXPECT_EQ(list[2].hint, "Shows the inputs sent to the board each frame.");
  EXPECT_EQ(list[3].hint, "Read from the game's verified RAM layout.");
  EXPECT_NE(rec.find_text("Enter: position and size"), nullptr);
}

TEST_F(GadgetPages, RightTogglesAGadgetAndEnterOpensItsEditor) {
  // Right toggles enabled on the selected gadget without leaving the list. Enter then pushes the
  // editor and stores the selected row in gadget_target, which gives the editor its title and
  // rows. Back pops to the list.
  select(3);
  fe.menu.nav_right = 1;
  frame();
  EXPECT_EQ(fe.settings.gadgets[3].enabled, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_GADGETS));
  fe.menu.nav_accept = 1;
  frame();
  ASSERT_EQ(menu_top_page(), int32_t(MENU_PAGE_GADGET_EDITOR));
  EXPECT_EQ(fe.gadget_target, 3);
  frame();
  EXPECT_NE(rec.find_text("Score (Player 1)"), nullptr);  // the editor's title
  EXPECT_EQ(rows.labels(MENU_PAGE_GADGET_EDITOR),
            (std::vector<std::string>{"Enabled", "Position", "Size", "Offset X", "Offset Y"}));
  EXPECT_EQ(rows.find(MENU_PAGE_GADGET_EDITOR, "Offset X")->value, "+0");
  EXPECT_EQ(rows.find(MENU_PAGE_GADGET_EDITOR, "Offset X")->hint,
            "Fine horizontal adjustment in UI pixels.");
  fe.menu.nav_back = 1;
  frame();
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_GADGETS));
}

TEST_F(GadgetPages, OutOfRangePositionsAndSizesAreNamedAsTheCompositionDrawsThem) {
  struct name_case {
    int32_t position, size;
    const char *position_name, *size_name;
  };
  // The expected names fit a position taken modulo six, with negatives at Top left. So 7 and 13
  // give Top right, 11 gives Bottom centre and 6 gives Top left. Every size here other than 1
  // shows as Large. Each case is checked through the name functions, the list row and the editor
  // rows, so all three must agree.
  const name_case cases[] = {{7, 3, "Top right", "Large"},
                             {13, 99, "Top right", "Large"},
                             {11, -1, "Bottom centre", "Large"},
                             {-1, INT_MIN, "Top left", "Large"},
                             {INT_MIN, INT_MAX, "Top left", "Large"},
                             {6, 1, "Top left", "Medium"}};
  for (const name_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "," << c.size);
    EXPECT_STREQ(menu_gadget_position_name(c.position), c.position_name);
    EXPECT_STREQ(menu_gadget_size_name(c.size), c.size_name);
    fe.settings.gadgets[GADGET_FPS] = {1, c.position, c.size, 0, 0};
    // The pages are stacked afresh before each frame, so the list and then the editor draw from
    // the config just written.
    stack({MENU_PAGE_MAIN, MENU_PAGE_GADGETS});
    frame();
    EXPECT_EQ(rows.find(MENU_PAGE_GADGETS, "FPS")->value, std::string("On  -  ") + c.position_name);
    fe.gadget_target = GADGET_FPS;
    stack({MENU_PAGE_MAIN, MENU_PAGE_GADGETS, MENU_PAGE_GADGET_EDITOR});
    frame();
    EXPECT_EQ(rows.find(MENU_PAGE_GADGET_EDITOR, "Position")->value, c.position_name);
    EXPECT_EQ(rows.find(MENU_PAGE_GADGET_EDITOR, "Size")->value, c.size_name);
  }
}

// The box the composition draws for the fps gadget alone, with the menu closed.
SDL_Rect fps_box(canvas_recorder& rec, const gadget_config& g) {
  // Every other gadget is disabled, and the menu is closed over a running game with no border.
  // This leaves the FPS gadget as the only source of fills in the box colour. If no such fill is
  // recorded, the box returned is all zeros.
  for (gadget_config& other : fe.settings.gadgets) other.enabled = 0;
  fe.settings.gadgets[GADGET_FPS] = g;
  fe.running = 1;
  fe.menu_open = 0;
  fe.settings.border = 0;
  rec.clear();
  compose_frame_base();
  // The rounded box is the last run of fills: its widest row is its width.
  SDL_Rect box = {0, 0, 0, 0};
  for (const recorded_fill& f : rec.fills) {
    if (f.color == 0xaa0e0a08 && f.w > box.w) box = {f.x, f.y, f.w, f.h};
  }
  return box;
}

TEST_F(GadgetPages, ANamedPositionAndSizeDrawTheSameBoxAsTheOutOfRangeValue) {
  fe.rom_ready = 1;
  struct same_case {
    int32_t position, size;              // out of range
    int32_t named_position, named_size;  // what the page names
  };
  // Each out-of-range pair is drawn beside the pair the page names for it: 7 with 1, 16 with 4, 11
  // with 5, and sizes 5, -4 and 2 with 2. The name shown must match the place and size actually
  // drawn.
  for (const same_case& c : {same_case{7, 5, 1, 2}, {16, -4, 4, 2}, {11, 2, 5, 2}}) {
    SCOPED_TRACE(c.position);
    const SDL_Rect odd = fps_box(rec, {1, c.position, c.size, 0, 0});
    const SDL_Rect named = fps_box(rec, {1, c.named_position, c.named_size, 0, 0});
    // A zero width would mean no box was found, which would let both equalities below pass with
    // nothing drawn.
    EXPECT_GT(odd.w, 0);
    EXPECT_EQ(odd.x, named.x);
    EXPECT_EQ(odd.w, named.w);
    EXPECT_STREQ(menu_gadget_position_name(c.position),
                 menu_gadget_position_name(c.named_position));
    EXPECT_STREQ(menu_gadget_size_name(c.size), menu_gadget_size_name(c.named_size));
  }
  // A negative position sits in the top-left corner, as "Top left" says.
  const SDL_Rect corner = fps_box(rec, {1, -1, 1, 0, 0});
  const SDL_Rect top_left = fps_box(rec, {1, 0, 1, 0, 0});
  // 1280 is the window width used across these tests, so the negative position's box must start in
  // the left half.
  EXPECT_LE(corner.x, top_left.x);
  EXPECT_LT(corner.x, 1280 / 2);
}

TEST_F(GadgetPages, TheEditorStepsFromTheNamedPositionAndSize) {
  fe.gadget_target = GADGET_FRAME_TIME;
  fe.settings.gadgets[GADGET_FRAME_TIME] = {1, 13, 7, 0, 0};  // shown as Top right, Large
  stack({MENU_PAGE_MAIN, MENU_PAGE_GADGETS, MENU_PAGE_GADGET_EDITOR});
  // Row 1 is Position. Right from 13, shown as Top right (1), stores 2 rather than 14, so steps
  // start from the named value. Next, -7 shows as Top left (0) and left wraps to 5. Row 2 is Size:
  // 7 shows as Large, and left stores 1.
  select(1);
  fe.menu.nav_right = 1;
  frame();
  EXPECT_EQ(fe.settings.gadgets[GADGET_FRAME_TIME].position, 2);  // Bottom left
  fe.settings.gadgets[GADGET_FRAME_TIME].position = -7;           // shown as Top left
  fe.menu.nav_left = 1;
  frame();
  EXPECT_EQ(fe.settings.gadgets[GADGET_FRAME_TIME].position, 5);  // Bottom centre
  select(2);
  fe.menu.nav_left = 1;
  frame();
  EXPECT_EQ(fe.settings.gadgets[GADGET_FRAME_TIME].size, 1);  // Large, then Medium
}

TEST_F(GadgetPages, AnEditorAimedAtNoGadgetClosesItself) {
  // Five gadgets leave 0..4 as the valid targets. For -1, 5, 11 and INT_MAX, the editor pops
  // itself within one frame and records no rows.
  for (int32_t target : {-1, 5, 11, INT_MAX}) {
    fe.gadget_target = target;
    stack({MENU_PAGE_MAIN, MENU_PAGE_GADGETS, MENU_PAGE_GADGET_EDITOR});
    frame();
    EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_GADGETS)) << target;
    EXPECT_TRUE(rows.of(MENU_PAGE_GADGET_EDITOR).empty()) << target;
  }
}

// --- About

class AboutPage : public menu_fixture {
 protected:
  void SetUp() override {
    menu_fixture::SetUp();
    stack({MENU_PAGE_MAIN, MENU_PAGE_ABOUT});
    // A fixed feature summary makes the last body line predictable.
    snprintf(fe.feature_summary, sizeof fe.feature_summary, "save_states: on, rewind: off");
  }
  // The recorded texts at x = 40 below the title block, in drawing order.
  std::vector<recorded_text> body() const {
    std::vector<recorded_text> out;
    for (const recorded_text& t : rec.texts) {
      // The title and anything not at x = 40 are left out, so the index into the result is the
      // body line's order.
      if (t.x == 40 && t.y >= 160) out.push_back(t);
    }
    return out;
  }
};

// About text rows are 30 apart from y 160. The info block starts one row below the last text row,
// plus 16 (220 + 16 after two rows), and its lines are 28 apart. Text is drawn at size 21, info at
// 18 and the feature summary at 16.
TEST_F(AboutPage, TheAboutTextIsFollowedByTheFolderVersionsProfileAndFeatures) {
  frame();
  EXPECT_TRUE(rows.of(MENU_PAGE_ABOUT).empty());
  EXPECT_NE(rec.find_text("About"), nullptr);
  SDL_version v;
  SDL_GetVersion(&v);
  char sdl[96];
  // The version is read from the linked SDL at run time, so the expected line matches whichever
  // SDL runs the test.
  snprintf(sdl, sizeof sdl, "SDL %d.%d.%d   Renderer: software", v.major, v.minor, v.patch);
  const std::vector<recorded_text> lines = body();
  ASSERT_EQ(lines.size(), 6u);  // the text ends with '\n': no empty third line
  const struct {
    std::string text;
    int32_t y, size;
    ui_color color;
  } want[6] = {
      {"Fake Game for the frontend tests.", 160, 21, 0xffdcd2ce},
      {"Second line of the About text.", 190, 21, 0xffdcd2ce},
      {"Data folder: " + dir.path(), 220 + 16, 18, 0xffa0928c},
      {sdl, 220 + 44, 18, 0xffa0928c},
      {"Profile: none (adapter defaults)", 220 + 72, 18, 0xffa0928c},
      {"save_states: on, rewind: off", 220 + 100, 16, 0xffa0928c},
  };
  for (size_t i = 0; i < 6; i++) {
    EXPECT_EQ(lines[i].text, want[i].text) << i;
    EXPECT_EQ(lines[i].y, want[i].y) << i;
    EXPECT_EQ(lines[i].size, want[i].size) << i;
    EXPECT_EQ(lines[i].color, want[i].color) << i;
  }

  // With a valid profile, the Profile line names the profile path instead of the adapter-defaults
  // text.
  fe.profile.valid = 1;
  snprintf(fe.profile.path, sizeof fe.profile.path, "/data/profiles/fakegame.json");
  frame();
  EXPECT_NE(rec.find_text("Profile: /data/profiles/fakegame.json"), nullptr);
}

// The text is wrapped once: a line broken by hand in the middle of a sentence goes on with the
// next one, a line that ends a sentence and an empty line end a paragraph (the empty line keeps
// its row), a line is cut at 255 characters, and what is wider than the window goes on over the
// lines below it, every piece inside the window.
TEST_F(AboutPage, ParagraphsAreWrappedOnceAndLongLinesCutAndBrokenToTheWindow) {
  // "One sentence." sits at 160 and the joined sentence at 190. The empty line holds 220, so the
  // first piece of x's, at i = 2, sits at 160 + 3 * 30 = 250. The 300-character line is cut to
  // 255, and " last" joins the same paragraph.
  const std::string long_line(300, 'x');
  const std::string about = "One sentence.\nA sentence broken\nby hand.\n\n" + long_line + "\nlast";
  // Only the pointer from c_str() is stored, so about must stay alive for every frame that draws
  // it.
  fe.adapter_copy.about = about.c_str();
  frame();
  const std::vector<recorded_text> lines = body();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "One sentence.");
  EXPECT_EQ(lines[1].text, "A sentence broken by hand.");
  EXPECT_EQ(lines[1].y, 190);
  std::string joined;
  size_t i = 2;
  for (; i < lines.size() && lines[i].text[0] == 'x'; i++) {
    EXPECT_EQ(lines[i].y, 160 + int32_t(i + 1) * 30);  // the empty line keeps its row
    // Each piece's right edge, measured at size 21, must stay inside the 40-pixel margin of the
    // 1280 window.
    EXPECT_LE(lines[i].x + text_measure(lines[i].text.c_str(), 21), 1280 - 40);
    joined += lines[i].text;
  }
  EXPECT_GT(i, 3u) << "broken over several lines";
  EXPECT_EQ(joined, std::string(255, 'x') + " last") << "the paragraph goes on after the cut";
  ASSERT_LT(i, lines.size());
  EXPECT_EQ(lines[i].text, "Data folder: " + dir.path());
  // The last piece of x's sits at 160 + i * 30. The next row is 30 further down, and the info
  // block adds 16 to it.
  EXPECT_EQ(lines[i].y, 160 + int32_t(i) * 30 + 30 + 16);
  // With no About text, the info block starts at the first row, 160 + 16.
  fe.adapter_copy.about = nullptr;
  frame();
  EXPECT_EQ(body().front().text, "Data folder: " + dir.path());
  EXPECT_EQ(body().front().y, 160 + 16);
}

TEST_F(AboutPage, EnterOrBackLeavesWithoutSaving) {
  // Each latch is tried from a freshly stacked page and must pop About back to Main at depth 1. No
  // settings file may exist afterwards.
  for (int32_t menu_state::*latch : {&menu_state::nav_accept, &menu_state::nav_back}) {
    stack({MENU_PAGE_MAIN, MENU_PAGE_ABOUT});
    frame();
    fe.menu.*latch = 1;
    frame();
    EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_MAIN));
    EXPECT_EQ(fe.menu.depth, 1);
  }
  EXPECT_FALSE(exists_at_all(fe.settings_path));
}

}  // namespace
