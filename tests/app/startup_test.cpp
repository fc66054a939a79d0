// The first window's size as asked for: window_scale's size, or --window's; the setting is never
// changed for a screen it does not fit (the window is fitted: window_mode_test).
#include <gtest/gtest.h>

#include "app/startup.h"
#include "frontend/frontend_state.h"
#include "frontend/window_mode.h"
#include "frontend_fixture.h"

namespace {

using StartupTest = frontend_fixture;

TEST_F(StartupTest, TheFirstWindowAsksForTheScalesSizeOrWindowsAndKeepsTheScale) {
  struct row {
    int32_t rotation, scale, window_w, window_h;
    int32_t w, h;
  };
  const row rows[] = {
      {3, 8, 0, 0, 1792, 2389},      // larger than any 1080-line screen: fitted later, kept here
      {3, 3, 0, 0, 672, 896},        // the default
      {0, 3, 0, 0, 896, 672},        // unturned
      {3, 1, 0, 0, 224, 299},        // the window's least size makes it 320 wide
      {3, 3, 1280, 800, 1280, 800},  // --window 1280x800
      {3, 3, 800, 1280, 800, 1280},  // --window 800x1280
      {3, 3, 100, 100, 672, 896},    // too small for --window
      {3, 3, 319, 800, 672, 896},    // narrower than the least window
      {3, 32, 0, 0, 7168, 9557},     // the largest command-line scale
  };
  for (const row& r : rows) {
    fe.settings.rotation = r.rotation;
    fe.settings.window_scale = r.scale;
    int32_t w = 0, h = 0;
    startup_window_request(r.window_w, r.window_h, &w, &h);
    EXPECT_EQ(w, r.w) << r.rotation << " " << r.scale << " " << r.window_w;
    EXPECT_EQ(h, r.h) << r.rotation << " " << r.scale << " " << r.window_w;
    EXPECT_EQ(fe.settings.window_scale, r.scale);
  }
}

}  // namespace
