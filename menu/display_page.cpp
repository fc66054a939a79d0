// The Display page.
#include "menu/display_page.h"

#include <SDL.h>

#include <cstdio>

#include "frontend/frontend_state.h"
#include "frontend/messages.h"
#include "frontend/picture.h"
#include "frontend/settings_model.h"
#include "frontend/window_mode.h"
#include "menu/menu_toolkit.h"
#include "menu/setting_rows.h"

// The display fields back at their defaults; the accent and every other setting stay.
static void restore_display_defaults() {
  // Fields are copied one by one so the accent and all other settings keep their values, and a new
  // display field needs its own line here.
  const frontend_settings defaults = default_settings();
  frontend_settings& s = fe.settings;
  s.fullscreen = defaults.fullscreen;
  s.window_scale = defaults.window_scale;
  s.scale_mode = defaults.scale_mode;
  s.aspect_mode = defaults.aspect_mode;
  s.filter = defaults.filter;
  s.vsync = defaults.vsync;
  s.pacing = defaults.pacing;
  s.scanlines = defaults.scanlines;
  s.mask = defaults.mask;
  s.mask_strength = defaults.mask_strength;
  s.brightness = defaults.brightness;
  s.gamma = defaults.gamma;
  s.border = defaults.border;
  s.rotation = defaults.rotation;

  // The copied values take effect only through these calls: colour_dirty for brightness and gamma,
  // then the filter, vsync and window mode.
  fe.colour_dirty = 1;
  apply_picture_filter();
  apply_vsync();
  apply_window_mode();
  show_toast("Display settings restored");
}

// The running game in the space right of the list, undimmed, when that space is wide enough:
// from 52 % of the width, or further right where the list reaches further, so that it never
// covers a row.
static void draw_live_preview() {
  // Nothing is drawn without a running game.
  if (!fe.running) return;
  const int32_t w = fe.output_w, h = fe.output_h;
  const int32_t left = menu_panel_left(MENU_PAGE_DISPLAY);
  // The preview spans from the panel's left edge to 48 u short of the right edge, and from 150 u
  // below the top to 120 u above the bottom.
  const int32_t width = w - menu_units(48) - left;
  const int32_t height = h - menu_units(120) - menu_units(150);
  // The preview is skipped when the space is at most 2 u wide or has no height.
  if (width <= 2 * menu_unit() || height <= 0) return;
  canvas* c = &fe.draw;
  const SDL_Rect box = {left, menu_units(150), width, height};
  // The viewport confines the game picture to the box, and the nullptr reset gives later drawing
  // the whole window again.
  c->ops->viewport(c, &box);
  draw_game_picture(width, height, 0);
  c->ops->viewport(c, nullptr);
}

void menu_page_display() {
  // The tables are indexed by masked settings (& 1 for two names, & 3 for four), so a stored value
  // out of range still picks a name.
  static const char* const scale_names[2] = {"Fit to screen", "Integer"};
  static const char* const aspect_names[2] = {"Original 4:3", "Square pixels"};
  static const char* const filter_names[2] = {"Nearest (sharp)", "Bilinear (smooth)"};
  static const char* const mask_names[4] = {"Off", "Aperture grille", "Shadow mask", "Slot mask"};
  static const char* const border_names[3] = {"Black", "Gradient wallpaper", "Ambient glow"};
  static const char* const accent_names[6] = {"Azure", "Amber",  "Crimson",
                                              "Jade",  "Violet", "Silver"};
  static const char* const rotation_names[4] = {"0", "90", "180", "270"};
  static const char* const original_names[4] = {"0 (original)", "90 (original)", "180 (original)",
                                                "270 (original)"};
  frontend_settings& s = fe.settings;
  char value[64];
  int32_t step = 0, sv = 0;
  int activated = 0;

  menu_begin_page("Display", nullptr);

  activated = menu_item("Mode", s.fullscreen ? "Fullscreen" : "Windowed", 1, &step,
                        "Borderless fullscreen or a window.");
  if (menu_row_step(activated, step)) {
    s.fullscreen = s.fullscreen ? 0 : 1;
    // Switching mode applies at once, through apply_window_mode.
    apply_window_mode();
  }

  snprintf(value, sizeof value, "%dx", int(s.window_scale));
  // Disabled in full screen. A step keeps the scale within 1 to 8 and reapplies the window mode,
  // so the window resizes at once.
  activated = menu_item_clamped("Window Size", value, !s.fullscreen, &step,
                                "Initial window size as a multiple of the native height.",
                                s.window_scale, 1, 8);
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.window_scale = menu_clamp_step(s.window_scale, sv, 1, 8);
    apply_window_mode();
  }

  activated = menu_item("Scaling", scale_names[s.scale_mode & 1], 1, &step,
                        "Integer keeps every source line the same height (pixel-perfect).");
  if ((sv = menu_row_step(activated, step)) != 0) {
    // The mask given to menu_bits_step matches the & 1 used to pick the name, and Scaling and
    // Aspect Ratio make no apply call here.
    s.scale_mode = menu_bits_step(s.scale_mode, sv, 1);
  }

  activated = menu_item("Aspect Ratio", aspect_names[s.aspect_mode & 1], 1, &step,
                        "4:3 matches the original arcade monitor.");
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.aspect_mode = menu_bits_step(s.aspect_mode, sv, 1);
  }

  activated = menu_item("Filtering", filter_names[s.filter & 1], 1, &step, nullptr);
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.filter = menu_bits_step(s.filter, sv, 1);
    // Filtering is applied at once.
    apply_picture_filter();
  }

  activated = menu_item("VSync", menu_on_off(s.vsync), 1, &step,
                        "Synchronise presentation with the display refresh.");
  if (menu_row_step(activated, step)) {
    s.vsync = s.vsync ? 0 : 1;
    apply_vsync();
  }

  // The main loop locks to the display only for 1; any other value runs at the game's own rate.
  activated =
      menu_item("Frame Pacing", s.pacing == 1 ? "Display sync" : "Exact game rate", 1, &step,
                "Exact keeps the game's own frame rate; Display sync locks one game frame "
                "per refresh when the display is 59-61 Hz.");
  // The name shown is "Display sync" only for 1, the one value the loop locks to the display.
  if ((sv = menu_row_step(activated, step)) != 0) s.pacing = menu_bits_step(s.pacing, sv, 1);

  // The adapter's own rotation, masked to 0 to 3. The selected rotation that equals it is labelled
  // "(original)".
  const int32_t own = int32_t(fe.adapter->rotation & 3), rotation = s.rotation & 3;
  activated = menu_item("Rotation", (rotation == own ? original_names : rotation_names)[rotation],
                        1, &step, "Rotate the picture for rotated or vertical monitors.");
  if ((sv = menu_row_step(activated, step)) != 0) s.rotation = menu_bits_step(s.rotation, sv, 3);

  snprintf(value, sizeof value, "%d%%", int(s.scanlines));
  activated =
      menu_item_clamped("Scanlines", value, 1, &step,
                        "Darkens every other line of the scaled picture.", s.scanlines, 0, 100);
  if ((sv = menu_row_step(activated, step)) != 0) {
    // Scanlines move in steps of 10 within 0 to 100.
    s.scanlines = menu_clamp_step(s.scanlines, 10 * sv, 0, 100);
  }

  activated = menu_item("Phosphor Mask", mask_names[s.mask & 3], 1, &step,
                        "Simulated CRT phosphor pattern.");
  if ((sv = menu_row_step(activated, step)) != 0) s.mask = menu_bits_step(s.mask, sv, 3);

  snprintf(value, sizeof value, "%d%%", int(s.mask_strength));
  // Mask Strength is disabled while the mask is Off (0).
  activated = menu_item_clamped("Mask Strength", value, s.mask != 0, &step, nullptr,
                                s.mask_strength, 0, 100);
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.mask_strength = menu_clamp_step(s.mask_strength, 10 * sv, 0, 100);
  }

  snprintf(value, sizeof value, "%d%%", int(s.brightness));
  activated = menu_item_clamped("Brightness", value, 1, &step, nullptr, s.brightness, 50, 150);
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.brightness = menu_clamp_step(s.brightness, 5 * sv, 50, 150);
    // Brightness and gamma set colour_dirty, as restore_display_defaults does, rather than calling
    // an apply function.
    fe.colour_dirty = 1;
  }

  // Gamma is stored in hundredths: 120 shows as "1.20", and the range is 0.50 to 2.00 in steps of
  // 0.05.
  snprintf(value, sizeof value, "%.2f", s.gamma / 100.0);
  activated = menu_item_clamped("Gamma", value, 1, &step, nullptr, s.gamma, 50, 200);
  if ((sv = menu_row_step(activated, step)) != 0) {
    s.gamma = menu_clamp_step(s.gamma, 5 * sv, 50, 200);
    fe.colour_dirty = 1;
  }

  // menu_wrap_step with step 0 brings the stored value into 0 to 2 before it indexes the table;
  // Menu Accent does the same with 6.
  activated = menu_item("Background", border_names[menu_wrap_step(s.border, 0, 3)], 1, &step,
                        "What fills the space around the picture.");
  if ((sv = menu_row_step(activated, step)) != 0) s.border = menu_wrap_step(s.border, sv, 3);

  activated =
      menu_item("Menu Accent", accent_names[menu_wrap_step(s.accent, 0, 6)], 1, &step, nullptr);
  if ((sv = menu_row_step(activated, step)) != 0) s.accent = menu_wrap_step(s.accent, sv, 6);

  // Activation alone restores; this row takes no steps.
  if (menu_item("Restore Defaults", nullptr, 1, nullptr, "Reset display settings only.")) {
    restore_display_defaults();
  }

  menu_end_page();
  // When ending the page left it, the preview and back handling are skipped. Otherwise the preview
  // is drawn over the finished list.
  if (menu_page_gone()) return;
  draw_live_preview();
  menu_leave_on_back();
}
