// The window's size from window_scale, fitted to the room its display leaves it and kept wholly
// inside that room, and the switch between full screen and a window.
#include <gtest/gtest.h>

#include "frontend/frontend_state.h"
#include "frontend/window_mode.h"
#include "frontend_fixture.h"
#include "test_platform.h"

namespace {

using WindowMode = frontend_fixture;

// A 1920 x 1080 screen under a window manager whose frame is 1 pixel wide at the sides, 20 at the
// top and 5 at the bottom: the inside of a window may take 1918 x 1055 from (1, 20).
const SDL_Rect ROOM_1080 = {1, 20, 1918, 1055};

TEST_F(WindowMode, AWindowTooLargeForItsRoomTakesTheLargestSizeOfItsShapeThatFits) {
  struct fit_case {
    int32_t w, h, room_w, room_h;
    int32_t fit_w, fit_h;
  };
  const fit_case cases[] = {
      {672, 896, 1918, 1055, 672, 896},     // 3x turned: fits, kept
      {896, 1195, 1918, 1055, 791, 1055},   // 4x turned: the height limits
      {1792, 2389, 1918, 1055, 791, 1055},  // 8x turned: the same largest size
      {800, 1280, 1918, 1055, 659, 1055},   // --window 800x1280
      {2389, 1792, 1918, 1055, 1406, 1055},
      {3000, 1000, 1918, 1055, 1918, 639},   // the width limits
      {1918, 1055, 1918, 1055, 1918, 1055},  // exactly the room
      {896, 1195, 300, 200, 320, 240},       // never below the least window size
      {224, 299, 1918, 1055, 320, 427},      // raised to the least size, keeping its shape
      {299, 224, 1918, 1055, 320, 240},
      {100, 1000, 1918, 1055, 320, 1055},  // raised, then held to the room
  };
  for (const fit_case& c : cases) {
    int32_t w = 0, h = 0;
    window_fit(c.w, c.h, c.room_w, c.room_h, &w, &h);
    EXPECT_EQ(w, c.fit_w) << c.w << "x" << c.h << " in " << c.room_w << "x" << c.room_h;
    EXPECT_EQ(h, c.fit_h) << c.w << "x" << c.h << " in " << c.room_w << "x" << c.room_h;
  }
}

TEST_F(WindowMode, AWindowIsMovedAsLittleAsNeededToLieWhollyInsideItsRoom) {
  struct place_case {
    int32_t x, y, w, h;
    int32_t to_x, to_y;
  };
  const place_case cases[] = {
      {625, 112, 672, 896, 625, 112},   // inside already
      {625, 112, 791, 1055, 625, 20},   // grown below the bottom: up as far as needed
      {1500, -60, 800, 900, 1119, 20},  // past the right and above the top (title bar off-screen)
      {-40, 300, 672, 896, 1, 179},     // past the left and the bottom
      {100, 100, 2000, 1200, 1, 20},    // larger than the room: its top left stays on screen
  };
  for (const place_case& c : cases) {
    int32_t x = c.x, y = c.y;
    window_keep_inside(&ROOM_1080, c.w, c.h, &x, &y);
    EXPECT_EQ(x, c.to_x) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(y, c.to_y) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST_F(WindowMode, TheWindowModeSizesTheWindowFromScaleAspectAndRotation) {
  struct size_case {
    int32_t scale, rotation, fullscreen;
    int32_t width, height, calls;
  };
  const size_case cases[] = {
      {3, 3, 0, 672, 896, 1},  // 224 x 3 = 672 high, 896 wide, swapped
      {3, 0, 0, 896, 672, 1},
      {1, 2, 0, 320, 240, 1},  // trunc(224 x 4/3 + 0.5) = 299 wide, raised to the least size
      {1, 1, 0, 320, 427, 1},  // 224 x 299, raised keeping its shape
      {3, 3, 1, 0, 0, 0},      // full screen: no resize
      {1000000000, 0, 0, 16384, 16384, 1},  // kept within what a window can be, no overflow
  };
  for (const size_case& c : cases) {
    tp.window_w = tp.window_h = 0;
    tp.window_size_calls = 0;
    fe.settings.window_scale = c.scale;
    fe.settings.rotation = c.rotation;
    fe.settings.fullscreen = c.fullscreen;
    apply_window_mode();
    EXPECT_EQ(tp.fullscreen, c.fullscreen);
    EXPECT_EQ(tp.window_size_calls, c.calls) << c.scale << " " << c.rotation;
    EXPECT_EQ(tp.window_w, c.width) << c.scale << " " << c.rotation;
    EXPECT_EQ(tp.window_h, c.height) << c.scale << " " << c.rotation;
    EXPECT_EQ(tp.window_moves, 0);  // no room known: the window stays where it is
  }
}

TEST_F(WindowMode, WindowSizesBeyondTheScreenFitItsRoomAndTheSettingStaysAsChosen) {
  tp.room = ROOM_1080;
  tp.window_x = 625;
  tp.window_y = 112;
  fe.settings.rotation = 3;
  fe.settings.fullscreen = 0;
  for (int32_t scale : {4, 8}) {
    fe.settings.window_scale = scale;
    apply_window_mode();
    EXPECT_EQ(tp.window_w, 791) << scale;
    EXPECT_EQ(tp.window_h, 1055) << scale;
    EXPECT_EQ(tp.window_x, 625) << scale;  // moved up only, as far as needed
    EXPECT_EQ(tp.window_y, 20) << scale;
    EXPECT_EQ(fe.settings.window_scale, scale);
  }
  // Back to a size that fits: the window keeps its place.
  const int moves = tp.window_moves;
  fe.settings.window_scale = 3;
  apply_window_mode();
  EXPECT_EQ(tp.window_w, 672);
  EXPECT_EQ(tp.window_h, 896);
  EXPECT_EQ(tp.window_moves, moves);

  // --window 800x1280 as start-up shows it once the frame is known: placed centred on the whole
  // screen before, its title bar above the top; fitted, and moved down onto the screen.
  tp.window_x = 560;
  tp.window_y = -100;
  window_show(800, 1280);
  EXPECT_EQ(tp.window_w, 659);
  EXPECT_EQ(tp.window_h, 1055);
  EXPECT_EQ(tp.window_x, 560);
  EXPECT_EQ(tp.window_y, 20);
}

TEST_F(WindowMode, AWindowPlacedBeforeItsFrameWasKnownIsFittedAndMovedInsideOnceItIs) {
  // Back from full screen the window has no frame yet: the room is the whole screen.
  const SDL_Rect unframed = {0, 0, 1920, 1080};
  tp.room = unframed;
  tp.window_x = 557;
  tp.window_y = 20;
  fe.settings.rotation = 3;
  fe.settings.window_scale = 8;
  fe.settings.fullscreen = 0;
  apply_window_mode();
  EXPECT_EQ(tp.window_w, 810);
  EXPECT_EQ(tp.window_h, 1080);
  window_follow_frame();  // nothing new yet
  EXPECT_EQ(tp.window_h, 1080);

  // The window manager frames it: fitted again, and moved down so that its title bar shows.
  test_clock_advance_ms(50);
  tp.room = ROOM_1080;
  window_follow_frame();
  EXPECT_EQ(tp.window_w, 791);
  EXPECT_EQ(tp.window_h, 1055);
  EXPECT_EQ(tp.window_y, 20);

  // Framed after it was placed, the window was pushed down by its title bar: moved back up.
  tp.window_y = 40;
  window_follow_frame();
  EXPECT_EQ(tp.window_y, 20);
  EXPECT_EQ(tp.window_h, 1055);

  // A size the person gives the window by hand stays while the room stays.
  tp.window_w = 500;
  tp.window_h = 667;
  window_follow_frame();
  EXPECT_EQ(tp.window_w, 500);

  // Seconds later the watch is over.
  tp.room = unframed;
  test_clock_advance_ms(2100);
  window_follow_frame();
  EXPECT_EQ(tp.window_w, 500);
}

}  // namespace
