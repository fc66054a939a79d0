// The main loop with the fake game and the test platform: pacing (exact rate with its cap and
// tolerance, display sync), the --frames limit, rewind and its mark, events (the window's close
// and quit signals, focus, drops, hot-plug, Alt+Return), the menu's latches and raw-event pages,
// the hotkeys in their tiers, stick navigation, the menu combination, the page dispatch over a
// test page table, sleeping, and resting: an idle menu waits for events instead of drawing the
// same picture again.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "canvas_recorder.h"
#include "fake_game.h"
#include "frontend/audio_output.h"
#include "frontend/frontend_state.h"
#include "frontend/game_lifecycle.h"
#include "frontend/messages.h"
#include "frontend/paths.h"
#include "frontend/quit_signals.h"
#include "frontend/rewind.h"
#include "frontend/slots.h"
#include "frontend_fixture.h"
#include "log_capture.h"
#include "menu/binding_capture.h"
#include "menu/menu_pages.h"
#include "menu/menu_toolkit.h"
#include "test_platform.h"
#include "ui/text.h"

namespace {

input_event key(int scancode, int repeat = 0, int alt = 0) {
  input_event e = {};
  e.type = INPUT_EVENT_KEY_DOWN;
  e.scancode = scancode;
  e.repeat = repeat;
  e.alt = alt;
  return e;
}
input_event event_of(int32_t type, int32_t button = 0) {
  input_event e = {};
  e.type = type;
  e.button = button;
  return e;
}

struct MainLoopTest : frontend_fixture {
  void SetUp() override {
    frontend_fixture::SetUp();
    rom = dir.at("fakegame.zip");
    ASSERT_EQ(fake_game_write_rom(rom.c_str()), 1);
    ASSERT_EQ(load_rom(rom.c_str()), 1);
    fe.feature_enabled[FEATURE_SAVE_STATES] = 1;
    fe.settings.pacing = 0;
    fe.settings.vsync = 1;
    fe.settings.autosave_exit = 1;
    fe.settings.pause_on_focus_loss = 1;
    start_game();
  }
  void TearDown() override {
    main_loop_pages = menu_page_table;
    frontend_fixture::TearDown();
  }
  // Frames the advance step runs for this many milliseconds since the last loop.
  int advance_ms(double ms) {
    const int before = fake.run_calls;
    main_loop_advance(uint64_t(ms * 1000.0));  // the test clock counts microseconds
    return fake.run_calls - before;
  }
  std::string rom;
};

TEST_F(MainLoopTest, ExactRatePacingRunsTheWholePeriodsOwedAtMostFour) {
  struct row {
    double elapsed_ms;
    int steps;
  };
  const row rows[] = {
      {16.667, 1}, {10.0, 0}, {10.0, 1},  // 20 ms owed: one frame, 3.3 ms left
      {500.0, 4},                         // a stall runs 4 frames, not 30
      {16.667, 1},                        // and leaves nothing owed beyond them
      {33.334, 2}, {0.0, 0},
  };
  for (const row& r : rows) EXPECT_EQ(advance_ms(r.elapsed_ms), r.steps) << r.elapsed_ms;
  advance_ms(1000.0);
  EXPECT_LE(fe.accumulator, 4 * 1000.0 / 60.0);
}

TEST_F(MainLoopTest, DisplaySyncRunsOneFramePerLoopOnlyNear60HzWithVsync) {
  fe.settings.pacing = 1;
  struct row {
    int32_t refresh, vsync;
    double elapsed_ms;
    int steps;
  };
  const row rows[] = {
      {60, 1, 0.0, 1},   {60, 1, 500.0, 1}, {59, 1, 5.0, 1},
      {61, 1, 5.0, 1},   {75, 1, 0.0, 0},   {75, 1, 16.667, 1},  // 75 Hz: exact game rate instead
      {75, 1, 500.0, 4}, {60, 0, 0.0, 0},                        // no vsync: exact game rate too
  };
  for (const row& r : rows) {
    tp.refresh = r.refresh;
    fe.settings.vsync = r.vsync;
    fe.accumulator = 0.0;
    EXPECT_EQ(advance_ms(r.elapsed_ms), r.steps) << r.refresh << " Hz, " << r.elapsed_ms;
  }
}

TEST_F(MainLoopTest, TheFrameLimitStopsSteppingExactlyAtItsFrame) {
  fe.frame_limit = 6;
  EXPECT_EQ(advance_ms(500.0), 4);
  EXPECT_EQ(advance_ms(500.0), 2);
  EXPECT_EQ(advance_ms(500.0), 0);
  EXPECT_EQ(fe.frame_counter, 6u);
  main_loop_iteration();
  EXPECT_EQ(fe.quit, 1);
  EXPECT_EQ(fe.running, 1);  // no stop, so no autosave
  EXPECT_EQ(fe.frame_counter, 6u);

  fe.settings.pacing = 1;  // display sync honours the limit as well
  tp.refresh = 60;
  EXPECT_EQ(advance_ms(16.667), 0);
}

TEST_F(MainLoopTest, HoldingRewindStepsBackOneSnapshotPerLoopThenStandsStill) {
  fe.settings.rewind = 1;
  reset_rewind_ring();
  for (int i = 0; i < 20; i++) advance_ms(1000.0 / 60.0 + 0.001);
  ASSERT_EQ(fe.rewind.count, 5);
  tp.input.keys[42] = 1;  // Backspace, the rewind hotkey
  const int frames = fake.run_calls;
  for (int loop = 0; loop < 6; loop++) advance_ms(100.0);
  EXPECT_EQ(fe.rewind.count, 1);      // four restored, the last one kept
  EXPECT_EQ(fake.run_calls, frames);  // no frame ran meanwhile
  EXPECT_EQ(fake.frame_count, 8u);    // the last one restored; frame 4's stays in the ring
  EXPECT_EQ(fe.rewinding, 1);
  EXPECT_EQ(fe.accumulator, 0.0);

  tp.input.keys[42] = 0;
  EXPECT_EQ(advance_ms(16.667), 1);
  EXPECT_EQ(fe.rewinding, 0);
}

TEST_F(MainLoopTest, TheRewindMarkGoesWheneverTheGameDoesNotAdvance) {
  fe.settings.rewind = 1;
  reset_rewind_ring();
  tp.input.keys[42] = 1;
  main_loop_iteration();
  EXPECT_EQ(fe.rewinding, 1);
  fe.paused = 1;
  main_loop_iteration();
  EXPECT_EQ(fe.rewinding, 0);
  fe.paused = 0;
  main_loop_iteration();
  EXPECT_EQ(fe.rewinding, 1);
  open_menu(MENU_PAGE_PAUSE);
  main_loop_iteration();
  EXPECT_EQ(fe.rewinding, 0);
  close_menu();
  free_rewind_ring();  // rewind off: holding the key does nothing
  main_loop_iteration();
  EXPECT_EQ(fe.rewinding, 0);
}

TEST_F(MainLoopTest, TheRewindHotkeyWithRewindOffSaysWhereToTurnItOn) {
  input_event backspace = key(SDL_SCANCODE_BACKSPACE);
  struct row {
    int32_t supported, setting;
    const char* toast;
  };
  const row rows[] = {
      {1, 0, "Rewind is off: turn it on under Extras in the menu"},
      {0, 0, "Rewind is not available for this game"},
      {1, 1, ""},  // on: the key rewinds, held, in the advance step
  };
  for (const row& r : rows) {
    fe.feature_enabled[FEATURE_REWIND] = r.supported;
    fe.settings.rewind = r.setting;
    reset_rewind_ring();
    fe.toast_text[0] = '\0';
    main_loop_handle_event(&backspace);
    EXPECT_STREQ(fe.toast_text, r.toast) << r.supported << " " << r.setting;
    EXPECT_EQ(fe.menu_open, 0);
  }
  // A controller button bound to rewind says it too; a held key's repeats do not.
  fe.settings.rewind = 0;
  fe.feature_enabled[FEATURE_REWIND] = 1;
  reset_rewind_ring();
  fe.hotkeys[HOTKEY_REWIND].controller = SDL_CONTROLLER_BUTTON_LEFTSTICK;
  input_event button = event_of(INPUT_EVENT_PAD_BUTTON, SDL_CONTROLLER_BUTTON_LEFTSTICK);
  fe.toast_text[0] = '\0';
  main_loop_handle_event(&button);
  EXPECT_STREQ(fe.toast_text, "Rewind is off: turn it on under Extras in the menu");
  fe.toast_text[0] = '\0';
  input_event repeat = key(SDL_SCANCODE_BACKSPACE, 1);
  main_loop_handle_event(&repeat);
  EXPECT_STREQ(fe.toast_text, "");
}

TEST_F(MainLoopTest, QuittingWhilePlayingAutosavesAndFocusLossPausesIntoTheMenu) {
  input_event focus = event_of(INPUT_EVENT_FOCUS_LOST);
  fe.settings.pause_on_focus_loss = 0;
  fe.held[3] = 0;
  main_loop_handle_event(&focus);
  EXPECT_EQ(fe.held[3], 1u);  // inputs released either way
  EXPECT_EQ(fe.menu_open, 0);
  fe.settings.pause_on_focus_loss = 1;
  main_loop_handle_event(&focus);
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_PAUSE));

  input_event quit = event_of(INPUT_EVENT_QUIT);
  main_loop_handle_event(&quit);
  EXPECT_EQ(fe.quit, 1);
  EXPECT_EQ(fe.running, 0);
  EXPECT_TRUE(exists_at_all(dir.at("states/fakegame-1234ABCD/autosave.fest")));
}

// A folder where the autosave goes makes it fail, even for root. The window's close then goes
// the way of the pause menu's Exit: the program stays and asks; a second close is its "Yes".
TEST_F(MainLoopTest, ClosingTheWindowWhenTheAutosaveFailsStaysAndASecondCloseQuitsWithoutIt) {
  const std::string autosave = dir.at("states/fakegame-1234ABCD/autosave.fest");
  ASSERT_EQ(path_make_dirs(autosave.c_str()), 1);
  const input_event quit = event_of(INPUT_EVENT_QUIT);
  for (int menu_open : {0, 1}) {
    SCOPED_TRACE(menu_open ? "over the Display page" : "over the game");
    if (menu_open) {
      open_menu(MENU_PAGE_PAUSE);
      menu_push_page(MENU_PAGE_DISPLAY);
    } else {
      close_menu();
    }
    main_loop_handle_event(&quit);
    EXPECT_EQ(fe.quit, 0);
    EXPECT_EQ(fe.running, 1);
    EXPECT_EQ(fe.menu_open, 1);
    const std::vector<int32_t> stack(fe.menu.page_stack, fe.menu.page_stack + fe.menu.depth);
    const std::vector<int32_t> expected =
        menu_open ? std::vector<int32_t>{MENU_PAGE_PAUSE, MENU_PAGE_DISPLAY, MENU_PAGE_CONFIRM,
                                         MENU_PAGE_ERROR}
                  : std::vector<int32_t>{MENU_PAGE_PAUSE, MENU_PAGE_CONFIRM, MENU_PAGE_ERROR};
    EXPECT_EQ(stack, expected);
    EXPECT_STREQ(fe.error_title, "Autosave failed");
    EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_EXIT_UNSAVED));
    EXPECT_STREQ(fe.confirm_text, "Exit without the autosave? Unsaved progress will be lost.");
  }
  main_loop_handle_event(&quit);
  EXPECT_EQ(fe.quit, 1);
  EXPECT_EQ(fe.running, 0);
  EXPECT_TRUE(path_is_dir(autosave.c_str()));
}

// A quit signal may come with nobody at the screen: it quits at once, the autosave tried once.
TEST_F(MainLoopTest, AQuitSignalQuitsAtOnceEvenWhenTheAutosaveFails) {
  const std::string autosave = dir.at("states/fakegame-1234ABCD/autosave.fest");
  ASSERT_EQ(path_make_dirs(autosave.c_str()), 1);
  log_capture log(dir.at("signal.log"));
  quit_signals_install();
  raise(SIGTERM);
  main_loop_iteration();
  quit_signals_restore();
  EXPECT_EQ(fe.quit, 1);
  EXPECT_EQ(fe.running, 0);
  EXPECT_TRUE(log.has("SIGTERM received: quitting"));
  EXPECT_TRUE(log.has_prefix("Save failed: "));
}

TEST_F(MainLoopTest, AFileDroppedOnTheRunningGameOpensThePauseMenuRomSelectionAndTheQuestion) {
  open_audio();
  input_event drop = event_of(INPUT_EVENT_FILE_DROPPED);
  snprintf(drop.file, sizeof drop.file, "%s", rom.c_str());
  main_loop_handle_event(&drop);
  EXPECT_EQ(fe.menu_open, 1);
  ASSERT_EQ(fe.menu.depth, 3);
  EXPECT_EQ(fe.menu.page_stack[0], int32_t(MENU_PAGE_PAUSE));
  EXPECT_EQ(fe.menu.page_stack[1], int32_t(MENU_PAGE_ROM_SELECTION));
  EXPECT_EQ(fe.menu.page_stack[2], int32_t(MENU_PAGE_CONFIRM));
  EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_SWITCH_ROM));
  EXPECT_STREQ(fe.pending_rom_path, rom.c_str());
  EXPECT_EQ(tp.paused, 1);

  // An unusable file over the running game: the error stands on ROM Selection.
  close_menu();
  ASSERT_TRUE(write_text(dir.at("junk.zip"), "junk"));
  snprintf(drop.file, sizeof drop.file, "%s", dir.at("junk.zip").c_str());
  main_loop_handle_event(&drop);
  ASSERT_EQ(fe.menu.depth, 3);
  EXPECT_EQ(fe.menu.page_stack[1], int32_t(MENU_PAGE_ROM_SELECTION));
  EXPECT_EQ(fe.menu.page_stack[2], int32_t(MENU_PAGE_ERROR));

  // With no game running the set loads at once and ROM Selection goes again.
  stop_game(0);
  menu_show_only(MENU_PAGE_MAIN);
  snprintf(drop.file, sizeof drop.file, "%s", rom.c_str());
  main_loop_handle_event(&drop);
  EXPECT_EQ(fe.menu.depth, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_MAIN));
  EXPECT_EQ(std::string(fe.toast_text), "ROM ready: fakegame.zip");
}

TEST_F(MainLoopTest, ASecondFileDroppedWhileTheQuestionIsOpenReplacesItAndNothingComesBack) {
  const std::string second = dir.at("second.zip");
  ASSERT_EQ(fake_game_write_rom(second.c_str()), 1);
  log_capture log(dir.at("test.log"));
  input_event drop = event_of(INPUT_EVENT_FILE_DROPPED);
  snprintf(drop.file, sizeof drop.file, "%s", rom.c_str());
  main_loop_handle_event(&drop);
  snprintf(drop.file, sizeof drop.file, "%s", second.c_str());
  main_loop_handle_event(&drop);
  int confirmations = 0;
  for (int32_t i = 0; i < fe.menu.depth; i++)
    confirmations += fe.menu.page_stack[i] == MENU_PAGE_CONFIRM;
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_CONFIRM));
  EXPECT_STREQ(fe.confirm_text, "Switch to second.zip? The current game will end.");
  EXPECT_STREQ(fe.pending_rom_path, second.c_str());
  EXPECT_TRUE(log.has("Switch to fakegame.zip? The current game will end."));  // asked, and logged
  EXPECT_TRUE(log.has("Switch to second.zip? The current game will end."));

  // "No": the question goes and no other comes back in its place.
  fe.menu.nav_back = 1;
  main_loop_dispatch_page();
  EXPECT_NE(menu_top_page(), int32_t(MENU_PAGE_CONFIRM));
  for (int32_t i = 0; i < fe.menu.depth; i++) {
    EXPECT_NE(fe.menu.page_stack[i], int32_t(MENU_PAGE_CONFIRM)) << i;
  }
}

TEST_F(MainLoopTest, ControllerHotPlugRescansAndReleases) {
  fe.held[0] = 0;
  input_event added = event_of(INPUT_EVENT_PAD_ADDED);
  main_loop_handle_event(&added);
  EXPECT_EQ(fe.held[0], 1u);
  EXPECT_STREQ(fe.toast_text, "");  // no controller was opened (the toasts: controllers_test)
}

TEST_F(MainLoopTest, AltReturnTogglesFullScreenOnlyAndNeverActsAsReturn) {
  fe.settings.fullscreen = 0;
  fe.settings.window_scale = 3;
  fe.hotkeys[HOTKEY_SCREENSHOT] = {40, -1, -1};  // Return takes screenshots
  input_event alt_return = key(40, 0, 1);
  main_loop_handle_event(&alt_return);
  EXPECT_EQ(fe.settings.fullscreen, 1);
  EXPECT_EQ(tp.fullscreen, 1);
  EXPECT_STREQ(fe.toast_text, "");                // no screenshot
  EXPECT_FALSE(exists_at_all(fe.settings_path));  // settings are not written

  open_menu(MENU_PAGE_PAUSE);
  input_event repeated = key(40, 1, 1);  // repeats toggle too
  main_loop_handle_event(&repeated);
  EXPECT_EQ(fe.settings.fullscreen, 0);
  EXPECT_EQ(tp.fullscreen, 0);
  EXPECT_EQ(tp.window_w, 672);
  EXPECT_EQ(tp.window_h, 896);
  EXPECT_EQ(fe.menu.nav_accept, 0);  // the selected row is not activated
  input_event plain_return = key(40);
  main_loop_handle_event(&plain_return);
  EXPECT_EQ(fe.menu.nav_accept, 1);
}

TEST_F(MainLoopTest, MenuEventsSetTheirLatches) {
  open_menu(MENU_PAGE_PAUSE);
  struct row {
    input_event event;
    int32_t menu_state::*latch;
    int32_t value;
  };
  input_event wheel = event_of(INPUT_EVENT_MOUSE_WHEEL);
  wheel.wheel = -2;
  input_event left_click = event_of(INPUT_EVENT_MOUSE_BUTTON, 1);
  left_click.x = 30;
  input_event right_click = event_of(INPUT_EVENT_MOUSE_BUTTON, 3);
  const row rows[] = {
      {key(40), &menu_state::nav_accept, 1},
      {key(44), &menu_state::nav_accept, 1},
      {key(88), &menu_state::nav_accept, 1},
      {key(40, 1), &menu_state::nav_accept, 0},
      {key(41), &menu_state::nav_back, 1},
      {key(42), &menu_state::nav_back, 1},
      {key(41, 1), &menu_state::nav_back, 0},
      {key(43), &menu_state::row_action, 1},
      {key(76), &menu_state::row_action, 2},
      {key(75, 1), &menu_state::nav_page_up, 1},
      {key(78), &menu_state::nav_page_down, 1},
      {key(82, 1), &menu_state::nav_up, 1},
      {key(81), &menu_state::nav_down, 1},
      {key(80), &menu_state::nav_left, 1},
      {key(79), &menu_state::nav_right, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 0), &menu_state::nav_accept, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 1), &menu_state::nav_back, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 3), &menu_state::row_action, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 2), &menu_state::row_action, 2},
      {event_of(INPUT_EVENT_PAD_BUTTON, 9), &menu_state::nav_page_up, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 10), &menu_state::nav_page_down, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 11), &menu_state::nav_up, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 12), &menu_state::nav_down, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 13), &menu_state::nav_left, 1},
      {event_of(INPUT_EVENT_PAD_BUTTON, 14), &menu_state::nav_right, 1},
      {left_click, &menu_state::mouse_click, 1},
      {left_click, &menu_state::mouse_x, 30},
      {right_click, &menu_state::nav_back, 1},
      {wheel, &menu_state::wheel, -2},
  };
  for (const row& r : rows) {
    menu_state clean = fe.menu;
    clean.nav_up = clean.nav_down = clean.nav_left = clean.nav_right = 0;
    clean.nav_accept = clean.nav_back = clean.nav_page_up = clean.nav_page_down = 0;
    clean.row_action = clean.mouse_click = clean.wheel = clean.mouse_x = 0;
    fe.menu = clean;
    main_loop_handle_event(&r.event);
    EXPECT_EQ(fe.menu.*r.latch, r.value)
        << "type " << r.event.type << " code " << r.event.scancode << "/" << r.event.button;
  }
  EXPECT_EQ(fe.menu_open, 1);  // Escape in the menu is its back latch, not the hotkey
  EXPECT_EQ(fe.paused, 0);
}

int loops_presenting(int loops);
void push_key(SDL_Scancode scancode);

TEST_F(MainLoopTest, EveryPressThatComesInOneLoopIsActedOnInItsOrder) {
  fe.hotkeys[HOTKEY_TOGGLE_FPS] = {SDL_SCANCODE_F10, -1, -1};
  int32_t& window_scale = fe.settings.window_scale;
  int32_t& fps_shown = fe.settings.gadgets[GADGET_FPS].enabled;
  struct press_case {
    const char* what;
    int32_t page, cursor;  // the page over the pause menu (or the pause menu), and its cursor
    const char* keys;      // SDL's key names, pressed in one loop
    int32_t open_after, top_after, cursor_after;  // the last two while the menu stays open
    int32_t* watched;                             // a value the presses change, or null
    int32_t watched_after;
  };
  const press_case cases[] = {
      {"three Downs move three rows", MENU_PAGE_PAUSE, 0, "Down Down Down", 1, MENU_PAGE_PAUSE, 3,
       nullptr, 0},
      {"three Ups move three rows back", MENU_PAGE_PAUSE, 3, "Up Up Up", 1, MENU_PAGE_PAUSE, 0,
       nullptr, 0},
      {"Down then Return activates the row below (Restart Game asks)", MENU_PAGE_PAUSE, 0,
       "Down Return", 1, MENU_PAGE_CONFIRM, 1, nullptr, 0},
      {"three Rights step Window Size three times", MENU_PAGE_DISPLAY, 1, "Right Right Right", 1,
       MENU_PAGE_DISPLAY, 1, &window_scale, 6},
      {"Right then Left comes back", MENU_PAGE_DISPLAY, 1, "Right Left", 1, MENU_PAGE_DISPLAY, 1,
       &window_scale, 3},
      {"two Escapes leave the page, then the menu", MENU_PAGE_DISPLAY, 0, "Escape Escape", 0, 0, 0,
       nullptr, 0},
      {"a hotkey after Resume acts on the game", MENU_PAGE_PAUSE, 0, "Return F10", 0, 0, 0,
       &fps_shown, 1},
  };
  for (const press_case& c : cases) {
    SCOPED_TRACE(c.what);
    window_scale = 3;
    fps_shown = 0;
    open_menu(MENU_PAGE_PAUSE);
    if (c.page != MENU_PAGE_PAUSE) menu_push_page(c.page);
    loops_presenting(2);  // each page drawn once: its cursor is placed
    fe.menu.cursor[c.page] = c.cursor;
    char keys[64];
    snprintf(keys, sizeof keys, "%s", c.keys);
    for (char* name = strtok(keys, " "); name; name = strtok(nullptr, " ")) {
      push_key(SDL_GetScancodeFromName(name));
    }
    main_loop_iteration();
    EXPECT_EQ(fe.menu_open, c.open_after);
    if (c.open_after) {
      EXPECT_EQ(menu_top_page(), c.top_after);
      EXPECT_EQ(fe.menu.cursor[c.top_after], c.cursor_after);
    }
    if (c.watched) {
      EXPECT_EQ(*c.watched, c.watched_after);
    }
    if (fe.menu_open) close_menu();
  }
}

TEST_F(MainLoopTest, MouseMotionCountsAsMovedOnlyAfterAnEarlierPosition) {
  open_menu(MENU_PAGE_PAUSE);
  input_event motion = event_of(INPUT_EVENT_MOUSE_MOTION);
  motion.x = 10;
  motion.y = 20;
  main_loop_handle_event(&motion);
  EXPECT_EQ(fe.menu.mouse_moved, 0);
  EXPECT_EQ(fe.menu.mouse_y, 20);
  main_loop_handle_event(&motion);
  EXPECT_EQ(fe.menu.mouse_moved, 0);  // the same place
  motion.x = 11;
  main_loop_handle_event(&motion);
  EXPECT_EQ(fe.menu.mouse_moved, 1);
}

std::vector<int32_t> raw_events;
void capture_event(const input_event* event) {
  raw_events.push_back(event->type);
}

TEST_F(MainLoopTest, APageThatTakesRawEventsGetsKeysButtonsAndAxesAndNoLatchIsSet) {
  menu_page_entry pages[MENU_PAGE_COUNT] = {};
  pages[MENU_PAGE_CAPTURE].event = capture_event;
  main_loop_pages = pages;
  raw_events.clear();
  open_menu(MENU_PAGE_CONTROLS);
  menu_push_page(MENU_PAGE_CAPTURE);
  input_event axis = event_of(INPUT_EVENT_PAD_AXIS);
  input_event click = event_of(INPUT_EVENT_MOUSE_BUTTON, 1);
  for (input_event e : {key(41), event_of(INPUT_EVENT_PAD_BUTTON, 0), axis, click}) {
    main_loop_handle_event(&e);
  }
  EXPECT_EQ(raw_events, (std::vector<int32_t>{INPUT_EVENT_KEY_DOWN, INPUT_EVENT_PAD_BUTTON,
                                              INPUT_EVENT_PAD_AXIS}));
  EXPECT_EQ(fe.menu.nav_back, 0);
  EXPECT_EQ(fe.menu.nav_accept, 0);
  EXPECT_EQ(fe.menu.mouse_click, 0);

  pages[MENU_PAGE_CAPTURE].event = nullptr;  // the capture page not built: still no latch
  input_event escape = key(41);
  main_loop_handle_event(&escape);
  EXPECT_EQ(fe.menu.nav_back, 0);
}

TEST_F(MainLoopTest, HotkeysActInTheirTiersOnlyWhileTheMenuIsClosed) {
  // Tier 1: Escape opens the pause menu even with the menu hotkey elsewhere; repeats do not.
  fe.hotkeys[HOTKEY_MENU] = {58, -1, 7};
  input_event held_escape = key(41, 1);
  main_loop_handle_event(&held_escape);
  EXPECT_EQ(fe.menu_open, 0);
  input_event escape = key(41);
  main_loop_handle_event(&escape);
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_PAUSE));
  close_menu();
  input_event menu_button = event_of(INPUT_EVENT_PAD_BUTTON, 7);
  main_loop_handle_event(&menu_button);
  EXPECT_EQ(fe.menu_open, 1);
  close_menu();

  // Tier 2: a slot hotkey that matches ends the event, even when it cannot act.
  fe.hotkeys[HOTKEY_SCREENSHOT] = {62, -1, -1};  // F5 is also quick save
  fe.feature_enabled[FEATURE_SAVE_STATES] = 0;
  input_event f5 = key(62);
  main_loop_handle_event(&f5);
  EXPECT_FALSE(exists_at_all(dir.at("states/fakegame-1234ABCD/slot01.fest")));
  EXPECT_STREQ(fe.toast_text, "");  // and no screenshot either
  fe.feature_enabled[FEATURE_SAVE_STATES] = 1;
  main_loop_handle_event(&f5);
  EXPECT_TRUE(exists_at_all(dir.at("states/fakegame-1234ABCD/slot01.fest")));

  input_event f6 = key(63), f7 = key(64);
  main_loop_handle_event(&f6);
  EXPECT_EQ(fe.slot, 10);
  EXPECT_STREQ(fe.toast_text, "Slot 10");
  main_loop_handle_event(&f7);
  EXPECT_EQ(fe.slot, 1);
  EXPECT_STREQ(fe.toast_text, "Slot 1");

  // Tier 3: the first match only (pause before toggle_fps on a shared key).
  fe.hotkeys[HOTKEY_TOGGLE_FPS] = {19, -1, -1};  // P is also a pause key
  fe.settings.gadgets[GADGET_FPS].enabled = 0;
  fe.held[2] = 0;
  open_audio();
  const int clears = tp.clears;
  input_event p = key(19);
  main_loop_handle_event(&p);
  EXPECT_EQ(fe.paused, 1);
  EXPECT_EQ(fe.held[2], 1u);
  EXPECT_GT(tp.clears, clears);
  EXPECT_EQ(fe.settings.gadgets[GADGET_FPS].enabled, 0);
  fe.hotkeys[HOTKEY_TOGGLE_FPS] = {67, -1, -1};
  input_event f10 = key(67);
  main_loop_handle_event(&f10);
  EXPECT_EQ(fe.settings.gadgets[GADGET_FPS].enabled, 1);
  EXPECT_FALSE(exists_at_all(fe.settings_path));

  input_event f11 = key(68);
  main_loop_handle_event(&f11);
  EXPECT_EQ(fe.settings.fullscreen, 1);
  EXPECT_EQ(tp.fullscreen, 1);
  EXPECT_TRUE(exists_at_all(fe.settings_path));  // the fullscreen hotkey saves

  // Events other than presses do nothing while the menu is closed.
  input_event wheel = event_of(INPUT_EVENT_MOUSE_WHEEL);
  wheel.wheel = 3;
  main_loop_handle_event(&wheel);
  EXPECT_EQ(fe.menu.wheel, 0);
}

TEST_F(MainLoopTest, TheResetHotkeyOpensThePauseMenuThenAsks) {
  open_audio();
  tp.paused = 0;
  fe.held[1] = 0;
  input_event f3 = key(60);
  main_loop_handle_event(&f3);
  EXPECT_EQ(fe.menu_open, 1);
  ASSERT_EQ(fe.menu.depth, 2);
  EXPECT_EQ(fe.menu.page_stack[0], int32_t(MENU_PAGE_PAUSE));
  EXPECT_EQ(fe.menu.page_stack[1], int32_t(MENU_PAGE_CONFIRM));
  EXPECT_EQ(fe.confirm_action, int32_t(CONFIRM_RESTART));
  EXPECT_EQ(fe.confirm_value, 0);
  EXPECT_STREQ(fe.confirm_text, "Restart the game? Unsaved progress will be lost.");
  EXPECT_EQ(fe.menu.cursor[MENU_PAGE_CONFIRM], 1);
  EXPECT_EQ(fe.held[1], 1u);  // opened the usual way: inputs released, sound paused
  EXPECT_EQ(tp.paused, 1);
}

TEST_F(MainLoopTest, TheStickStepsTheMenuAtOnceThenAfter350AndEvery110Ms) {
  open_menu(MENU_PAGE_PAUSE);
  tp.input.controller_count = 2;
  tp.input.axes[1][SDL_CONTROLLER_AXIS_LEFTY] = 30000;  // the second controller, down
  // (ms since the stick was pushed, latch set)
  const int schedule[][2] = {{0, 1},   {1, 0},   {349, 0}, {350, 1},
                             {459, 0}, {460, 1}, {569, 0}, {570, 1}};
  const uint64_t start = tp.now;
  for (const auto& s : schedule) {
    tp.now = start + uint64_t(s[0]) * 1000;
    fe.menu.nav_down = 0;
    main_loop_stick_navigation(&tp.input);
    EXPECT_EQ(fe.menu.nav_down, s[1]) << s[0] << " ms";
  }
  // The first controller pushed, up and left at once: vertical first, and it wins.
  tp.input.axes[0][SDL_CONTROLLER_AXIS_LEFTY] = -25000;
  tp.input.axes[0][SDL_CONTROLLER_AXIS_LEFTX] = -25000;
  fe.menu.nav_up = fe.menu.nav_down = fe.menu.nav_left = 0;
  main_loop_stick_navigation(&tp.input);
  EXPECT_EQ(fe.menu.nav_up, 1);
  EXPECT_EQ(fe.menu.nav_down, 0);
  EXPECT_EQ(fe.menu.nav_left, 0);
  memset(tp.input.axes, 0, sizeof tp.input.axes);
  main_loop_stick_navigation(&tp.input);
  EXPECT_EQ(fe.stick_dir, 0);
}

TEST_F(MainLoopTest, TheControllerCombinationOpensThePauseMenuOncePerPress) {
  tp.input.controller_count = 1;
  tp.input.buttons[0][SDL_CONTROLLER_BUTTON_BACK] = 1;
  tp.input.buttons[0][SDL_CONTROLLER_BUTTON_START] = 1;
  main_loop_iteration();
  EXPECT_EQ(fe.menu_open, 1);
  EXPECT_EQ(menu_top_page(), int32_t(MENU_PAGE_PAUSE));
  close_menu();
  main_loop_iteration();  // still held from the menu: it must be let go first
  EXPECT_EQ(fe.menu_open, 0);
  tp.input.buttons[0][SDL_CONTROLLER_BUTTON_START] = 0;
  main_loop_iteration();
  tp.input.buttons[0][SDL_CONTROLLER_BUTTON_START] = 1;
  main_loop_iteration();
  EXPECT_EQ(fe.menu_open, 1);
}

// A page table whose pages log what they saw.
struct page_call {
  int32_t page, depth, accept, mouse_x;
};
std::vector<page_call> page_calls;
template <int Page>
void logging_page() {
  page_calls.push_back({Page, fe.menu.depth, fe.menu.nav_accept, fe.menu.mouse_x});
}
void page_that_leaves() {
  page_calls.push_back({-1, fe.menu.depth, 0, 0});
  menu_pop_page();
}

struct PageDispatchTest : MainLoopTest {
  void SetUp() override {
    MainLoopTest::SetUp();
    pages[MENU_PAGE_MAIN].draw = logging_page<MENU_PAGE_MAIN>;
    pages[MENU_PAGE_PAUSE].draw = logging_page<MENU_PAGE_PAUSE>;
    pages[MENU_PAGE_PLAYER_CONTROLLERS].draw = logging_page<MENU_PAGE_PLAYER_CONTROLLERS>;
    pages[MENU_PAGE_ABOUT].draw = logging_page<MENU_PAGE_ABOUT>;
    pages[MENU_PAGE_ROM_SELECTION].draw = logging_page<MENU_PAGE_ROM_SELECTION>;
    pages[MENU_PAGE_CONFIRM].draw = logging_page<MENU_PAGE_CONFIRM>;
    pages[MENU_PAGE_ERROR].draw = logging_page<MENU_PAGE_ERROR>;
    main_loop_pages = pages;
    page_calls.clear();
    fe.menu_open = 1;
    fe.menu.nav_accept = 1;
    fe.menu.mouse_x = 500;
  }
  void stack(std::initializer_list<int32_t> ids) {
    fe.menu.depth = 0;
    for (int32_t id : ids) fe.menu.page_stack[fe.menu.depth++] = id;
  }
  menu_page_entry pages[MENU_PAGE_COUNT] = {};
};

TEST_F(PageDispatchTest, AnOverlayDrawsOverItsPageBeneathWhoseLatchesAreCleared) {
  stack({MENU_PAGE_PAUSE, MENU_PAGE_CONFIRM});
  main_loop_dispatch_page();
  ASSERT_EQ(page_calls.size(), 2u);
  EXPECT_EQ(page_calls[0].page, MENU_PAGE_PAUSE);
  EXPECT_EQ(page_calls[0].depth, 1);
  EXPECT_EQ(page_calls[0].accept, 0);
  EXPECT_EQ(page_calls[0].mouse_x, -1);
  EXPECT_EQ(page_calls[1].page, MENU_PAGE_CONFIRM);
  EXPECT_EQ(page_calls[1].depth, 2);
  EXPECT_EQ(page_calls[1].accept, 1);  // the overlay gets the latches back
  EXPECT_EQ(page_calls[1].mouse_x, 500);
}

TEST_F(PageDispatchTest, SomePagesAndOverlaysAreNotDrawnBeneathAnOverlay) {
  struct row {
    std::initializer_list<int32_t> stack;
    std::vector<int32_t> drawn;
  };
  const row rows[] = {
      {{MENU_PAGE_PLAYER_CONTROLLERS, MENU_PAGE_ERROR}, {MENU_PAGE_ERROR}},
      {{MENU_PAGE_ABOUT, MENU_PAGE_CONFIRM}, {MENU_PAGE_CONFIRM}},
      {{MENU_PAGE_ERROR, MENU_PAGE_CONFIRM}, {MENU_PAGE_CONFIRM}},
      {{MENU_PAGE_ROM_SELECTION, MENU_PAGE_ERROR}, {MENU_PAGE_ROM_SELECTION, MENU_PAGE_ERROR}},
      {{MENU_PAGE_CONFIRM}, {MENU_PAGE_CONFIRM}},                              // nothing beneath
      {{MENU_PAGE_MAIN, MENU_PAGE_ROM_SELECTION}, {MENU_PAGE_ROM_SELECTION}},  // no overlay
      {{}, {MENU_PAGE_MAIN}},     // nothing stacked: the Main Menu
      {{MENU_PAGE_DISPLAY}, {}},  // a page without a function draws nothing
  };
  for (const row& r : rows) {
    stack(r.stack);
    fe.running = 0;  // an empty stack then keeps the Main Menu
    page_calls.clear();
    main_loop_dispatch_page();
    std::vector<int32_t> drawn;
    for (const page_call& c : page_calls) drawn.push_back(c.page);
    EXPECT_EQ(drawn, r.drawn) << "top " << (r.stack.size() ? *(r.stack.end() - 1) : -1);
  }
}

TEST_F(PageDispatchTest, APageThatEmptiesTheStackClosesTheMenuOverTheGameElseLeavesTheMainMenu) {
  pages[MENU_PAGE_PAUSE].draw = page_that_leaves;
  stack({MENU_PAGE_PAUSE});
  main_loop_dispatch_page();
  EXPECT_EQ(fe.menu_open, 0);
  EXPECT_EQ(fe.release_wait, 1);

  stop_game(0);
  fe.menu_open = 1;
  stack({MENU_PAGE_PAUSE});
  main_loop_dispatch_page();
  EXPECT_EQ(fe.menu_open, 1);
  ASSERT_EQ(fe.menu.depth, 1);
  EXPECT_EQ(fe.menu.page_stack[0], int32_t(MENU_PAGE_MAIN));
}

void page_that_starts_a_movie() {
  text_draw(&fe.draw, "the page's own text", 100, 100, 24, 0xffffffff, TEXT_ALIGN_LEFT);
  snprintf(fe.movie_text, sizeof fe.movie_text, "PLAY movie-1.femv");
  close_menu();
}

TEST_F(PageDispatchTest, APageThatClosesTheMenuLeavesAPictureOfTheGameWithNothingOfTheMenu) {
  canvas_recorder rec;
  fe.draw = rec.target();
  pages[MENU_PAGE_PAUSE].draw = page_that_starts_a_movie;
  stack({MENU_PAGE_PAUSE});
  main_loop_set_output(1280, 720);
  main_loop_compose_picture();
  const recorded_text* page = rec.find_text("the page's own text");
  const recorded_text* play = rec.find_text("PLAY movie-1.femv");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(play, nullptr);
  uint32_t cleared = 0;  // the last clear of the whole output
  for (const recorded_fill& f : rec.fills) {
    if (f.x == 0 && f.y == 0 && f.w == 1280 && f.h == 720 && f.color == 0xff000000) cleared = f.seq;
  }
  EXPECT_GT(cleared, page->seq);
  EXPECT_GT(play->seq, cleared);
  ASSERT_FALSE(rec.copies.empty());
  EXPECT_GT(rec.copies.back().seq, cleared);  // the game's picture
}

TEST_F(MainLoopTest, TheLoopSleepsWithTheMenuOpenOrUntilTheNextFrameWithoutVsync) {
  open_menu(MENU_PAGE_PAUSE);
  tp.slept_ms = 0;
  main_loop_iteration();
  EXPECT_EQ(tp.slept_ms, 8u);

  close_menu();
  fe.settings.vsync = 1;
  tp.slept_ms = 0;
  main_loop_iteration();
  EXPECT_EQ(tp.slept_ms, 0u);  // vsync paces the loop

  fe.settings.vsync = 0;
  fe.last_loop = tp.now;
  test_clock_advance_ms(5.0);  // 5 ms owed: the next frame is 11.67 ms away
  main_loop_iteration();
  EXPECT_EQ(tp.slept_ms, 10u);
}

// Loops of the main loop, each after the 8 ms the menu sleeps; the pictures they presented.
int loops_presenting(int loops) {
  const int before = tp.presents;
  for (int i = 0; i < loops; i++) {
    test_clock_advance_ms(8.0);
    main_loop_iteration();
  }
  return tp.presents - before;
}

void push_key(SDL_Scancode scancode) {
  SDL_Event down = {};
  down.type = SDL_KEYDOWN;
  down.key.keysym.scancode = scancode;
  down.key.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&down), 1);
}

TEST_F(MainLoopTest, AStillMenuWaitsForEventsInsteadOfDrawingTheSamePictureAgain) {
  struct still {
    const char* what;
    void (*set_up)();
  };
  const still states[] = {
      {"the pause menu over the game", [] { open_menu(MENU_PAGE_PAUSE); }},
      {"the Main Menu without a game",
       [] {
         stop_game(0);
         open_menu(MENU_PAGE_MAIN);
       }},
      {"the game paused", [] { fe.paused = 1; }},
  };
  for (const still& state : states) {
    state.set_up();
    loops_presenting(40);  // the page fades in, the highlight comes to rest
    const int waits = tp.waits;
    EXPECT_EQ(loops_presenting(20), 0) << state.what;
    EXPECT_EQ(tp.waits, waits + 20) << state.what;
    EXPECT_GT(tp.last_wait_ms, 0u) << state.what;
    EXPECT_LE(tp.last_wait_ms, 100u) << state.what;  // a quit signal is seen soon all the same

    // Input draws, and the frame after it shows what the input moved.
    push_key(SDL_SCANCODE_DOWN);
    EXPECT_GE(loops_presenting(2), 2) << state.what;
    loops_presenting(40);
    EXPECT_EQ(loops_presenting(5), 0) << state.what;
    fe.paused = 0;
    if (!fe.running) start_game();
    close_menu();
  }
}

TEST_F(MainLoopTest, WhatMovesByItselfIsDrawnAtTheMenusRateUntilItRests) {
  // A running game draws every loop and never waits.
  const int waits = tp.waits;
  EXPECT_EQ(loops_presenting(10), 10);
  EXPECT_EQ(tp.waits, waits);

  // The highlight gliding to a new row: every loop draws until it stands.
  open_menu(MENU_PAGE_PAUSE);
  loops_presenting(260);  // the fade-in, and the frame rate shown falls to 0 and stays
  ASSERT_EQ(fe.fps, 0.0);
  fe.menu.cursor[MENU_PAGE_PAUSE] = 6;
  push_key(SDL_SCANCODE_DOWN);
  EXPECT_EQ(loops_presenting(6), 6);
  loops_presenting(40);
  ASSERT_EQ(loops_presenting(3), 0);

  // A toast: drawn once, then left until its end; gone, the picture is drawn once more.
  show_toast("Slot 3");
  EXPECT_EQ(loops_presenting(3), 1);
  tp.now = fe.toast_end + 1;
  EXPECT_EQ(loops_presenting(1), 1);
  EXPECT_EQ(loops_presenting(3), 0);

  // A stick held on a direction: the loop wakes for its repeat, 110 ms apart.
  tp.input.controller_count = 1;
  tp.input.axes[0][SDL_CONTROLLER_AXIS_LEFTY] = 30000;
  loops_presenting(60);
  const int32_t row = fe.menu.cursor[MENU_PAGE_PAUSE];
  int rests = 0;
  for (int i = 0; i < 30; i++) {
    const int before = tp.waits;
    loops_presenting(1);
    if (tp.waits == before) continue;
    rests++;
    EXPECT_LE(tp.now + uint64_t(tp.last_wait_ms) * 1000, fe.stick_next + 1000);
  }
  EXPECT_GT(rests, 0);
  EXPECT_NE(fe.menu.cursor[MENU_PAGE_PAUSE], row);
  tp.input.axes[0][SDL_CONTROLLER_AXIS_LEFTY] = 0;
  loops_presenting(60);

  // The key capture's countdown runs at the full rate for as long as it shows.
  fe.menu.cursor[MENU_PAGE_HOTKEYS] = 0;
  menu_start_capture(HOTKEY_SCREENSHOT, CAPTURE_KEY, 1);
  EXPECT_EQ(loops_presenting(20), 20);
}

TEST_F(MainLoopTest, VsyncThatDoesNotHoldThePresentsIsNoticedAndTheLoopSleepsItself) {
  fake_game_write_rom(dir.at("fakegame.zip").c_str());
  ASSERT_EQ(load_rom(dir.at("fakegame.zip").c_str()), 1);
  start_game();
  fe.settings.vsync = 1;
  fe.fps_window_start = tp.now;
  fe.last_loop = tp.now;
  // A second of presents 2 ms apart, 500 a second: no display holds them back like that.
  tp.slept_ms = 0;
  for (int i = 0; i < 600 && !fe.vsync_unpaced; i++) {
    EXPECT_EQ(tp.slept_ms, 0u);  // trusted to pace until the count says otherwise
    test_clock_advance_ms(2.0);
    main_loop_iteration();
  }
  ASSERT_EQ(fe.vsync_unpaced, 1);
  EXPECT_GT(tp.slept_ms, 0u);
  // Presents at 144 Hz are a display's pace.
  fe.vsync_unpaced = 0;
  for (int i = 0; i < 300; i++) {
    test_clock_advance_ms(1000.0 / 144);
    main_loop_iteration();
  }
  EXPECT_EQ(fe.vsync_unpaced, 0);
}

TEST_F(MainLoopTest, OneBadSecondOfVsyncIsCheckedAgainWhenTheWindowShowsOrItsModeChanges) {
  fe.settings.pacing = 1;
  tp.refresh = 60;
  fe.fps_window_start = tp.now;
  fe.last_loop = tp.now;
  const auto bad_second = [] {  // a minimised window: presents return at once
    for (int i = 0; i < 600 && !fe.vsync_unpaced; i++) {
      test_clock_advance_ms(2.0);
      main_loop_iteration();
    }
    return fe.vsync_unpaced;
  };
  const auto display_paced = [this] { return advance_ms(0.0) == 1; };  // one frame a picture

  ASSERT_EQ(bad_second(), 1);
  EXPECT_FALSE(display_paced());
  input_event shown = event_of(INPUT_EVENT_WINDOW_SHOWN);
  main_loop_handle_event(&shown);
  EXPECT_TRUE(display_paced());

  ASSERT_EQ(bad_second(), 1);
  input_event alt_return = key(SDL_SCANCODE_RETURN, 0, 1);  // the window mode changes
  main_loop_handle_event(&alt_return);
  EXPECT_TRUE(display_paced());
}

TEST_F(MainLoopTest, TheFrameRateIsCountedOverWindowsOfASecondAndProfilingLogsEvery120Loops) {
  fe.fps_window_start = tp.now;
  fe.last_loop = tp.now;
  for (int i = 0; i < 60; i++) {
    test_clock_advance_ms(1000.0 / 60.0 + 0.01);
    main_loop_iteration();
  }
  EXPECT_NEAR(fe.fps, 60.0, 0.5);
  EXPECT_EQ(fe.frames_this_second, 0);

  setenv("FE_PROFILE", "1", 1);
  log_capture log(dir.at("test.log"));
  fe.profile_loops = 0;
  for (int i = 0; i < 120; i++) main_loop_iteration();
  unsetenv("FE_PROFILE");
  EXPECT_TRUE(log.has_prefix("profile: loop "));
  EXPECT_EQ(fe.profile_loops, 0);
}

}  // namespace
