// A still menu draws the same picture until something asks for another. With no game advancing
// the main loop draws only after input or when what it drew asked to be drawn again
// (frontend/redraw.h); whatever changes with time and forgets to ask would freeze on screen.
// Every page (as opened, and after a key moved its cursor), each dialog over its page, a toast,
// and the game paused with the menu closed are drawn at a time t and again later with no event
// between, at times from a frame to seconds apart, on the recording canvas: where the two pictures
// differ, the first must have asked for a picture by the second's time.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "fake_game.h"
#include "frontend/messages.h"
#include "frontend/page_stack.h"
#include "frontend/slots.h"
#include "menu/binding_capture.h"
#include "menu_fixture.h"

namespace {

// Everything a picture drew, as one text: two pictures are the same when their texts are.
std::string picture_text(const canvas_recorder& rec) {
  std::string out;
  char line[512];
  for (const recorded_fill& f : rec.fills) {
    snprintf(line, sizeof line, "%u fill %d %d %d %d %08x\n", f.seq, f.x, f.y, f.w, f.h, f.color);
    out += line;
  }
  for (const recorded_text& t : rec.texts) {
    snprintf(line, sizeof line, "%u text %d %d %d %08x %d ", t.seq, t.x, t.y, t.size, t.color,
             t.align);
    out += line + t.text + "\n";
  }
  for (const recorded_copy& c : rec.copies) {
    snprintf(line, sizeof line, "%u copy %p %d %d %d %d %d %d %d %d %d %.1f %08x %d %d %d %d\n",
             c.seq, static_cast<void*>(c.texture), c.has_source, c.source.x, c.source.y, c.source.w,
             c.source.h, c.dest.x, c.dest.y, c.dest.w, c.dest.h, c.angle, c.modulation,
             c.viewport.x, c.viewport.y, c.viewport.w, c.viewport.h);
    out += line;
  }
  return out;
}

class MenuStill : public menu_fixture {
 protected:
  void SetUp() override {
    menu_fixture::SetUp();
    main_loop_set_output(1280, 760);
  }

  // The state opened afresh (the fade-in and the highlight from their start), then drawn at
  // times further and further apart with no event but, with `key`, that latch in the first
  // picture (input, after which the main loop draws the next picture too); each picture that
  // differs from the one before must have been asked for by the one before.
  void check_still(const std::string& name, const std::function<void()>& open,
                   int32_t menu_state::*key = nullptr) {
    SCOPED_TRACE(name);
    open();
    if (key) fe.menu.*key = 1;
    static const int32_t waits_ms[] = {0, 8, 16, 50, 100, 200, 500, 1000, 2500, 6000};
    std::string before;
    uint64_t due = 0;
    for (const int32_t wait : waits_ms) {
      test_clock_advance_ms(wait);
      const uint64_t now = platform_now();
      rec.clear();
      fe.picture_due = UINT64_MAX;
      main_loop_compose_picture();
      menu_clear_latches();
      const std::string picture = picture_text(rec);
      if (!before.empty() && picture != before) {
        EXPECT_LE(due, now) << "the picture changed within " << wait
                            << " ms, but the one before did not ask to be drawn again by then";
      }
      before = picture;
      due = key && wait == 0 ? now : fe.picture_due;
    }
  }

  // The pages stacked as a person opens them: the fade-in and the highlight start afresh.
  void open_pages(const std::vector<int32_t>& pages) {
    fe.menu_open = 1;
    fe.menu.depth = 0;
    for (int32_t page : pages) fe.menu.page_stack[fe.menu.depth++] = page;
    menu_restart_fade();
  }
};

TEST_F(MenuStill, EveryPageDrawsTheSamePictureUntilItAsksForAnother) {
  const struct {
    const char* name;
    std::vector<int32_t> pages;
    bool running;
  } pages[] = {
      {"the Main Menu", {MENU_PAGE_MAIN}, false},
      {"the Main Menu over the game", {MENU_PAGE_MAIN}, true},
      {"the pause menu", {MENU_PAGE_PAUSE}, true},
      {"Display", {MENU_PAGE_PAUSE, MENU_PAGE_DISPLAY}, true},
      {"Audio", {MENU_PAGE_MAIN, MENU_PAGE_AUDIO}, false},
      {"Controls", {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS}, false},
      {"Player Controllers",
       {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS, MENU_PAGE_PLAYER_CONTROLLERS},
       false},
      {"Hotkeys", {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS, MENU_PAGE_HOTKEYS}, false},
      {"Gameplay", {MENU_PAGE_PAUSE, MENU_PAGE_GAMEPLAY}, true},
      {"Gadgets", {MENU_PAGE_MAIN, MENU_PAGE_GADGETS}, false},
      {"the gadget editor", {MENU_PAGE_MAIN, MENU_PAGE_GADGETS, MENU_PAGE_GADGET_EDITOR}, false},
      {"Extras", {MENU_PAGE_PAUSE, MENU_PAGE_EXTRAS}, true},
      {"About", {MENU_PAGE_MAIN, MENU_PAGE_ABOUT}, false},
      {"Save State", {MENU_PAGE_PAUSE, MENU_PAGE_SAVE_STATE}, true},
      {"Load State", {MENU_PAGE_PAUSE, MENU_PAGE_LOAD_STATE}, true},
      {"ROM Selection", {MENU_PAGE_MAIN, MENU_PAGE_ROM_SELECTION}, false},
  };
  fe.feature_enabled[FEATURE_REWIND] = 1;
  fe.feature_enabled[FEATURE_INPUT_MOVIES] = 1;
  snprintf(fe.browse_dir, sizeof fe.browse_dir, "%s", dir.path().c_str());
  for (const auto& p : pages) {
    const auto open = [&] {
      rom_ready();
      fe.running = p.running ? 1 : 0;
      fe.slots_dirty = 1;
      fe.browse_listed = 0;
      open_pages(p.pages);
    };
    check_still(p.name, open);
    check_still(std::string(p.name) + " after Down", open, &menu_state::nav_down);
  }
}

TEST_F(MenuStill, DialogsAToastAndThePausedGameDrawTheSamePictureUntilTheyAskForAnother) {
  check_still("the question over the pause menu", [this] {
    game_running();
    open_pages({MENU_PAGE_PAUSE});
    show_confirm(CONFIRM_RESTART, 0, "Restart the game? Unsaved progress will be lost.");
  });
  check_still("the error dialog over the Main Menu", [this] {
    fe.running = 0;
    open_pages({MENU_PAGE_MAIN});
    show_error("ROM not usable", "cobaltin.zip: member \"cb-pr0.u1\" has the wrong CRC-32.");
  });
  check_still("the binding capture over Controls", [this] {
    fe.running = 0;
    open_pages({MENU_PAGE_MAIN, MENU_PAGE_CONTROLS});
    menu_start_capture(4, CAPTURE_CONTROLLER, 0);
  });
  check_still("a toast over the Main Menu", [this] {
    fe.running = 0;
    open_pages({MENU_PAGE_MAIN});
    show_toast("Saved to slot 1");
  });
  check_still("the game paused with the menu closed, its gadgets and a movie playing", [this] {
    game_running();
    fe.menu_open = 0;
    fe.menu.depth = 0;
    fe.paused = 1;
    fe.settings.gadgets[GADGET_FPS].enabled = 1;
    fe.settings.gadgets[GADGET_INPUT_DISPLAY].enabled = 1;
    snprintf(fe.movie_text, sizeof fe.movie_text, "PLAY movie-20250101-120000.femv");
  });
}

}  // namespace
