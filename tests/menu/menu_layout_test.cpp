// The menu's layout as geometry, over a table of window sizes and every page with each of its
// rows selected in turn, with this game's own labels (the real descriptor's tables on the fake
// game's operations): no text is drawn over another, none runs past the window's sides, no
// picture beside the list covers a row, and from 640 x 480 up no text is smaller than 13 pixels.
// Drawn on the recording canvas with the built-in font's real widths.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "adapter/game_adapter.h"
#include "app/main_loop.h"
#include "fake_game.h"
#include "frontend/messages.h"
#include "frontend/slots.h"
#include "menu/binding_capture.h"
#include "menu_fixture.h"
#include "ui/text.h"

namespace {

struct window_size {
  int32_t w, h;
};
// The smallest window, the default windows of 1280 x 720 and 1920 x 1080 screens, and others.
const window_size sizes[] = {{320, 240}, {320, 299},  {448, 597},  {521, 695},   {640, 480},
                             {672, 896}, {1280, 720}, {1280, 760}, {1920, 1080}, {3840, 2160}};

struct rect {
  int32_t x0, y0, x1, y1;  // half-open
  bool meets(const rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool holds(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// What a text covers: its width, and of its line the band from the tops of its tall letters to
// the bottoms of its descenders (rows 10 to 54 of the font's 58), which two lines must not
// share: no descender touches the next line.
rect text_box(const recorded_text& t) {
  return {t.left, t.y + t.height * 10 / 58, t.left + t.width, t.y + (t.height * 55 + 57) / 58};
}

// The text with every run of blanks made one (lines are broken at blanks).
std::string single_blanks(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
  }
  return out;
}

std::string describe(const recorded_text& t) {
  char at[64];
  snprintf(at, sizeof at, " at (%d, %d) %dx%d size %d", t.left, t.y, t.width, t.height, t.size);
  return "\"" + t.text + "\"" + at;
}

// A fill drawn between two records that hides (alpha 0xc0 or more) this point.
bool hidden_between(const canvas_recorder& rec, uint32_t after, uint32_t before, int32_t x,
                    int32_t y) {
  for (const recorded_fill& f : rec.fills) {
    if (f.seq > after && f.seq < before && ui_color_a(f.color) >= 0xc0 &&
        rect{f.x, f.y, f.x + f.w, f.y + f.h}.holds(x, y)) {
      return true;
    }
  }
  return false;
}

// This game's labels, inputs, switches, readouts and About text on the fake game's operations.
const game_adapter* cobaltine_tables() {
  static game_adapter descriptor = [] {
    game_adapter d = fake_game_descriptor;
    const game_adapter& real = cobaltin_adapter;
    d.title = real.title;
    d.subtitle = real.subtitle;
    d.about = real.about;
    d.rom_archive = real.rom_archive;
    d.inputs = real.inputs;
    d.input_count = real.input_count;
    d.dip_switches = real.dip_switches;
    d.dip_switch_count = real.dip_switch_count;
    d.readouts = real.readouts;
    d.readout_count = real.readout_count;
    return d;
  }();
  return &descriptor;
}

const ui_color HINT_COLOR = 0xffbeb0aa, LEGEND_COLOR = 0xff82746e, PANEL_FRAME = 0xff2e221e,
               FOOTER_LINE = 0xff382c28, ABOUT_TEXT = 0xffdcd2ce, SUBTITLE = 0xffac9c96;

class MenuLayout : public menu_fixture {
 protected:
  const game_adapter* game() override { return cobaltine_tables(); }
  void SetUp() override {
    menu_fixture::SetUp();
    rec.measure_text = true;
    snprintf(fe.data_dir, sizeof fe.data_dir, "/home/player/.local/share/Larkspindle/Cobaltine");
  }

  // One settled picture at this size: twice, so that a page's first frame (a listing, a slot
  // refresh) is behind it.
  void picture(const window_size& s) {
    main_loop_set_output(s.w, s.h);
    for (int i = 0; i < 2; i++) {
      rows.clear();
      rec.clear();
      main_loop_compose_picture();
      menu_clear_latches();
      test_clock_advance_ms(400);
    }
  }

  static int failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  // Every rule on the picture just drawn.
  void check(const window_size& s, const std::string& what) {
    const bool floor = s.w >= 640 && s.h >= 480;
    const std::vector<recorded_text>& texts = rec.texts;
    for (size_t i = 0; i < texts.size(); i++) {
      const recorded_text& a = texts[i];
      if (a.text.empty() || a.width == 0) continue;
      if (floor) {
        EXPECT_GE(a.size, 13) << what << ": " << describe(a);
      }
      EXPECT_TRUE(a.left >= 0 && a.left + a.width <= s.w)
          << what << ": past a side " << describe(a);
      for (size_t j = i + 1; j < texts.size(); j++) {
        const recorded_text& b = texts[j];
        if (b.text.empty() || b.width == 0) continue;
        const rect ab = text_box(a), bb = text_box(b);
        if (!ab.meets(bb)) continue;
        // Over each other, unless what lies between hides the first where they meet.
        const rect both = {std::max(ab.x0, bb.x0), std::max(ab.y0, bb.y0), std::min(ab.x1, bb.x1),
                           std::min(ab.y1, bb.y1)};
        const int32_t cx = (both.x0 + both.x1) / 2, cy = (both.y0 + both.y1) / 2;
        EXPECT_TRUE(hidden_between(rec, a.seq, b.seq, cx, cy))
            << what << ": " << describe(a) << " and " << describe(b);
      }
    }
    check_footer(s, what);
    check_about_wrapping(s, what);
    check_cut_labels(what);
    check_panel_frames(what);
    // A picture drawn after text covers none of it, and none reaches into the list.
    const menu_state& m = fe.menu;
    const rect list = {m.list_x - menu_units(12), m.list_top,
                       m.list_x + m.list_width + menu_units(11), m.list_bottom};
    for (const recorded_copy& c : rec.copies) {
      // As shown: a quarter-turned copy keeps its centre and exchanges its sides.
      const SDL_Rect& v = c.viewport;
      const bool turned = int32_t(c.angle) % 180 == 90;
      const int32_t w = turned ? c.dest.h : c.dest.w, h = turned ? c.dest.w : c.dest.h;
      const int32_t x = v.x + c.dest.x + (c.dest.w - w) / 2,
                    y = v.y + c.dest.y + (c.dest.h - h) / 2;
      const rect r = {x, y, x + w, y + h};
      bool after_text = false;
      for (const recorded_text& t : texts) {
        if (t.seq > c.seq || t.width == 0) continue;
        after_text = true;
        EXPECT_FALSE(r.meets(text_box(t))) << what << ": a picture covers " << describe(t);
      }
      if (after_text && fe.menu_open && m.rows_emitted > 0) {
        EXPECT_FALSE(r.meets(list))
            << what << ": a picture at (" << r.x0 << ", " << r.y0 << ") reaches into the list";
      }
    }
  }

  // The footer, in every window and on every page (About too): its line across the window, and
  // under it the legend, on the footer's first line whatever the hint, and the hint whole on
  // one or two lines, broken between words, or cut after a word with "..."; all of it legible
  // and inside the window.
  void check_footer(const window_size& s, const std::string& what) {
    if (!fe.menu_open || menu_top_page() >= MENU_PAGE_CONFIRM) return;
    int32_t line_y = -1;
    for (const recorded_fill& f : rec.fills) {
      if (f.color == FOOTER_LINE && f.x == 0 && f.w == s.w && f.h == 1) line_y = f.y;
    }
    ASSERT_GE(line_y, 0) << what << ": no footer line";
    // Select on an enabled row and Back on a page without rows are always in the legend.
    std::vector<recorded_text> legends;
    for (const recorded_text& t : rec.texts) {
      if (t.color == LEGEND_COLOR) legends.push_back(t);
    }
    const std::vector<menu_row> page_rows = rows.of(menu_top_page());
    bool keys_work = page_rows.empty();
    for (const menu_row& row : page_rows) keys_work = keys_work || (row.selected && row.enabled);
    ASSERT_LE(legends.size(), 1u) << what;
    ASSERT_TRUE(legends.size() == 1 || !keys_work) << what << ": no legend";
    const int32_t fy = legends.empty() ? line_y + menu_unit() / 10 : legends[0].y;
    EXPECT_GT(fy, line_y) << what << ": the legend is over the footer's line";
    std::string hint_shown;
    for (const recorded_text& t : rec.texts) {
      const bool legend = t.color == LEGEND_COLOR, hint = t.color == HINT_COLOR && t.y >= fy;
      if (!legend && !hint) continue;
      EXPECT_GE(t.size, TEXT_MIN_LEGIBLE) << what << ": " << describe(t);
      EXPECT_LE(t.y + t.height, s.h) << what << ": below the window: " << describe(t);
      if (hint && !t.text.empty()) hint_shown += (hint_shown.empty() ? "" : " ") + t.text;
    }
    // Everything else ends above the footer's line.
    for (const recorded_text& t : rec.texts) {
      if (t.width == 0 || t.color == LEGEND_COLOR || (t.color == HINT_COLOR && t.y >= fy)) continue;
      EXPECT_LE(text_box(t).y1, line_y) << what << ": on the footer: " << describe(t);
    }
    std::string hint;
    for (const menu_row& row : page_rows) {
      if (row.selected) hint = single_blanks(row.hint);
    }
    hint_shown = single_blanks(hint_shown);
    if (hint_shown == hint) return;
    const size_t dots = hint_shown.size() - 3;
    const bool cut = hint_shown.size() > 3 && hint_shown.compare(dots, 3, "...") == 0 &&
                     hint.compare(0, dots, hint_shown, 0, dots) == 0 && hint[dots] == ' ';
    EXPECT_TRUE(cut) << what << ": the hint \"" << hint << "\" shows as \"" << hint_shown << "\"";
  }

  // A row's label is cut only where the row has no room for it whole, 16 u clear of its value
  // as drawn.
  void check_cut_labels(const std::string& what) {
    const int32_t label_x = fe.menu.list_x + menu_units(8);
    for (const recorded_text& t : rec.texts) {
      if (t.left != label_x || t.text.size() < 3 || t.text.compare(t.text.size() - 3, 3, "...")) {
        continue;
      }
      const std::string start = t.text.substr(0, t.text.size() - 3);
      std::string label;
      for (const menu_row& row : rows.of(menu_top_page())) {
        if (row.visible && row.label.compare(0, start.size(), start) == 0) label = row.label;
      }
      if (label.empty()) continue;  // not a row's label
      int32_t value_left = fe.menu.list_x + fe.menu.list_width;
      for (const recorded_text& v : rec.texts) {
        if (v.y == t.y && v.left > t.left && v.width > 0) value_left = std::min(value_left, v.left);
      }
      EXPECT_GT(label_x + text_measure(label.c_str(), t.size) + menu_units(16), value_left)
          << what << ": \"" << label << "\" cut to " << describe(t);
    }
  }

  // The About text wrapped once: a line that does not end a sentence is followed in its
  // paragraph (30 u below) by a line whose first word would not have fitted on it.
  void check_about_wrapping(const window_size& s, const std::string& what) {
    if (menu_top_page() != MENU_PAGE_ABOUT) return;
    std::vector<recorded_text> body;
    for (const recorded_text& t : rec.texts) {
      if (t.color == ABOUT_TEXT) body.push_back(t);
    }
    ASSERT_FALSE(body.empty()) << what;
    const int32_t width = s.w - 2 * menu_units(40);
    for (size_t i = 0; i + 1 < body.size(); i++) {
      const std::string& line = body[i].text;
      const std::string& next = body[i + 1].text;
      if (body[i + 1].y - body[i].y != menu_units(30) || line.empty()) continue;
      if (line.back() == '.' || line.back() == '!' || line.back() == '?') continue;
      const std::string word = next.substr(0, next.find(' '));
      EXPECT_GT(text_measure((line + " " + word).c_str(), body[i].size), width)
          << what << ": \"" << line << "\" ends short of \"" << word << "\"";
    }
  }

  // A panel's frame beside the list (a slot's picture and caption) holds every text that begins
  // in its columns below its top, and every other text keeps 4 pixels clear of it.
  void check_panel_frames(const std::string& what) {
    const int32_t page = menu_top_page();
    if (page != MENU_PAGE_MAIN && page != MENU_PAGE_SAVE_STATE && page != MENU_PAGE_LOAD_STATE) {
      return;
    }
    const int32_t footer = menu_footer_line_y();
    for (const SDL_Rect& f : rec.round_rects(PANEL_FRAME, menu_unit() / 10)) {
      const rect frame = {f.x, f.y, f.x + f.w, f.y + f.h};
      for (const recorded_text& t : rec.texts) {
        if (t.width == 0 || t.y >= footer) continue;
        const rect line = {t.left, t.y, t.left + t.width, t.y + t.height};
        if (t.left >= frame.x0 && t.left < frame.x1 && t.y >= frame.y0) {
          EXPECT_TRUE(line.x1 <= frame.x1 && line.y1 <= frame.y1)
              << what << ": out of its frame: " << describe(t);
        } else {
          const rect clear = {frame.x0 - 4, frame.y0 - 4, frame.x1 + 4, frame.y1 + 4};
          EXPECT_FALSE(line.meets(clear)) << what << ": close to a panel: " << describe(t);
        }
      }
    }
  }

  // The page stack `pages` over the state `set`, with each of the top page's rows selected in
  // turn, at every size.
  void check_page(const std::string& name, const std::vector<int32_t>& pages,
                  const std::function<void()>& set = nullptr) {
    for (const window_size& s : sizes) {
      if (set) set();
      stack(pages);
      const int32_t top = pages.back();
      fe.menu.cursor[top] = 0;
      fe.menu.first_row[top] = 0;
      picture(s);
      const int32_t count = int32_t(rows.of(top).size());
      for (int32_t row = 0; row < (count > 0 ? count : 1); row++) {
        if (count > 0) fe.menu.cursor[top] = row;
        picture(s);
        const int failures_before = failures();
        check(s, name + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) + ", row " +
                     std::to_string(row));
        if (failures() > failures_before) break;  // one failing picture per size tells enough
      }
    }
  }
};

TEST_F(MenuLayout, RootPages) {
  check_page("the Main Menu without a ROM", {MENU_PAGE_MAIN}, [] {
    snprintf(fe.rom_status, sizeof fe.rom_status,
             "No ROM selected. Choose ROM Selection and pick cobaltin.zip.");
  });
  check_page("the Main Menu with a ROM set ready", {MENU_PAGE_MAIN}, [this] { rom_ready(); });
  check_page("the Main Menu over the game", {MENU_PAGE_MAIN}, [this] { game_running(); });
  check_page("the pause menu", {MENU_PAGE_PAUSE}, [this] { game_running(); });
}

TEST_F(MenuLayout, SettingsPages) {
  const auto running = [this] { game_running(); };
  check_page("Display", {MENU_PAGE_PAUSE, MENU_PAGE_DISPLAY}, running);
  check_page("Audio", {MENU_PAGE_PAUSE, MENU_PAGE_AUDIO}, running);
  check_page("Controls", {MENU_PAGE_PAUSE, MENU_PAGE_CONTROLS}, running);
  check_page("Hotkeys", {MENU_PAGE_PAUSE, MENU_PAGE_CONTROLS, MENU_PAGE_HOTKEYS}, running);
  check_page("Player Controllers",
             {MENU_PAGE_PAUSE, MENU_PAGE_CONTROLS, MENU_PAGE_PLAYER_CONTROLLERS}, running);
  check_page("Gameplay", {MENU_PAGE_PAUSE, MENU_PAGE_GAMEPLAY}, running);
  check_page("Gadgets", {MENU_PAGE_PAUSE, MENU_PAGE_GADGETS}, running);
  check_page("the gadget editor", {MENU_PAGE_PAUSE, MENU_PAGE_GADGETS, MENU_PAGE_GADGET_EDITOR},
             [this] {
               game_running();
               fe.gadget_target = GADGET_FIRST_READOUT;
             });
  check_page("Extras", {MENU_PAGE_PAUSE, MENU_PAGE_EXTRAS}, [this] {
    game_running();
    fe.feature_enabled[FEATURE_REWIND] = 1;
    fe.feature_enabled[FEATURE_INPUT_MOVIES] = 1;
  });
  check_page("About", {MENU_PAGE_MAIN, MENU_PAGE_ABOUT}, [] {
    snprintf(fe.feature_summary, sizeof fe.feature_summary,
             "save_states: on, rewind: on, nvram: on, input_movies: on, gadgets: on, "
             "input_display: on, screenshots: on, widescreen: n/a");
  });
}

TEST_F(MenuLayout, SlotPagesAndRomSelection) {
  const auto slots = [this] {
    game_running();
    ASSERT_EQ(save_slot(2), 1);
    refresh_slot_info();
  };
  check_page("Save State", {MENU_PAGE_PAUSE, MENU_PAGE_SAVE_STATE}, slots);
  check_page("Load State", {MENU_PAGE_PAUSE, MENU_PAGE_LOAD_STATE}, slots);
  check_page("ROM Selection", {MENU_PAGE_MAIN, MENU_PAGE_ROM_SELECTION}, [this] {
    snprintf(fe.browse_dir, sizeof fe.browse_dir, "%s", dir.path().c_str());
    ASSERT_TRUE(write_text(dir.at("cobaltin.zip"), "x"));
    ASSERT_TRUE(write_text(dir.at("an-archive-with-a-rather-long-name-of-old-sets.zip"), "x"));
    fe.browse_listed = 0;
  });
}

TEST_F(MenuLayout, Dialogs) {
  check_page("the restart question", {MENU_PAGE_PAUSE, MENU_PAGE_CONFIRM}, [this] {
    game_running();
    snprintf(fe.confirm_text, sizeof fe.confirm_text,
             "Restart the game with the new switch settings? Unsaved progress will be lost.");
  });
  check_page("the error dialog", {MENU_PAGE_MAIN, MENU_PAGE_ERROR}, [] {
    snprintf(fe.error_title, sizeof fe.error_title, "ROM not usable");
    snprintf(fe.error_body, sizeof fe.error_body,
             "cobaltin.zip\n\n/home/player/roms/cobaltin.zip: member \"cb-pr0.u1\" has the "
             "wrong CRC-32 (expected 0x1234ABCD).\n\nExpected: cobaltin.zip (standard set, "
             "unmodified).");
  });
  check_page("the binding capture", {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS, MENU_PAGE_CAPTURE}, [] {
    fe.capture_target = 4;
    fe.capture_mode = CAPTURE_CONTROLLER;
    fe.capture_hotkey = 0;
    fe.capture_start = platform_now();
  });
}

// The legend on the selected row of real pages: Left/Right only where they change the row's
// value (not on ROM Selection's "Show", the pause menu's slot rows or the binding rows, where
// Right starts a capture and Left does nothing), Back not on the Main Menu without a game.
TEST_F(MenuLayout, TheLegendNamesOnlyTheKeysThatWorkOnTheSelectedRow) {
  const std::string select_back = "Enter/A  Select     Esc/B  Back";
  const std::string all = select_back + "     Left/Right  Change";
  const struct {
    const char* name;
    std::vector<int32_t> pages;
    bool running;
    const char* row;
    std::string legend;
  } cases[] = {
      {"the Main Menu without a game", {MENU_PAGE_MAIN}, false, "ROM Selection", "Enter/A  Select"},
      {"the Main Menu over a game", {MENU_PAGE_MAIN}, true, "Resume", select_back},
      {"the pause menu", {MENU_PAGE_PAUSE}, true, "Load State", select_back},
      {"ROM Selection", {MENU_PAGE_MAIN, MENU_PAGE_ROM_SELECTION}, false, "Show", select_back},
      {"Controls", {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS}, false, "P1 Up", select_back},
      {"Controls", {MENU_PAGE_MAIN, MENU_PAGE_CONTROLS}, false, "Stick Dead Zone", all},
      {"Hotkeys", {MENU_PAGE_MAIN, MENU_PAGE_HOTKEYS}, false, "Quick Save", select_back},
      {"Gadgets", {MENU_PAGE_MAIN, MENU_PAGE_GADGETS}, false, "FPS", all},
      {"Display", {MENU_PAGE_MAIN, MENU_PAGE_DISPLAY}, false, "Scaling", all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << c.row);
    fe.running = c.running ? 1 : 0;
    if (c.running) game_running();
    stack(c.pages);
    const int32_t top = c.pages.back();
    picture({1280, 760});
    int32_t row = -1;
    for (const menu_row& r : rows.of(top)) {
      if (r.label == c.row) row = r.row;
    }
    ASSERT_GE(row, 0);
    fe.menu.cursor[top] = row;
    picture({1280, 760});
    std::vector<std::string> legends;
    for (const recorded_text& t : rec.texts) {
      if (t.color == LEGEND_COLOR) legends.push_back(t.text);
    }
    EXPECT_EQ(legends, std::vector<std::string>{c.legend});
    // Nor does a selected row without steps show the arrows of one with them.
    if (c.legend != all) {
      for (const recorded_text& t : rec.texts) EXPECT_NE(t.text.rfind("<  ", 0), 0u) << t.text;
    }
  }
}

// A page's subtitle shows whole in every window, on two lines where one is too short (the slot
// pages' sentence beside their picture), the list beginning below it.
TEST_F(MenuLayout, SubtitlesAreWholeInEveryWindow) {
  game_running();
  const struct {
    std::vector<int32_t> pages;
    const char* subtitle;
  } cases[] = {
      {{MENU_PAGE_PAUSE, MENU_PAGE_SAVE_STATE}, "Thumbnails show the moment each slot was saved"},
      {{MENU_PAGE_PAUSE, MENU_PAGE_LOAD_STATE}, "Thumbnails show the moment each slot was saved"},
      {{MENU_PAGE_PAUSE, MENU_PAGE_CONTROLS},
       "Enter: keyboard Right: alternate key Y/Tab: controller Del: clear"},
      {{MENU_PAGE_PAUSE, MENU_PAGE_GAMEPLAY},
       "Cabinet DIP switches - applied when the game is next started or restarted"},
      {{MENU_PAGE_PAUSE, MENU_PAGE_GADGETS}, "Enter: position and size"},
  };
  for (const auto& c : cases) {
    for (const window_size& s : sizes) {
      SCOPED_TRACE(testing::Message() << c.subtitle << " at " << s.w << "x" << s.h);
      stack(c.pages);
      picture(s);
      std::string shown;
      int32_t bottom = 0;
      for (const recorded_text& t : rec.texts) {
        if (t.color != SUBTITLE || t.y <= menu_units(36)) continue;  // not the game's title
        shown += (shown.empty() ? "" : " ") + t.text;
        bottom = std::max(bottom, text_box(t).y1);
      }
      EXPECT_EQ(single_blanks(shown), c.subtitle);
      EXPECT_LE(bottom, fe.menu.list_top) << "the list begins below it";
    }
  }
}

// In the default window of a 1920 x 1080 screen (672 x 896) and at 640 x 480 the Display page's
// longer labels stay whole with any row selected, their own included (with the default
// "Gradient wallpaper", whose arrows then stand closer to it).
TEST_F(MenuLayout, FramePacingAndBackgroundAreWholeOnTheDisplayPage) {
  game_running();
  stack({MENU_PAGE_PAUSE, MENU_PAGE_DISPLAY});
  for (const window_size& s : {window_size{672, 896}, window_size{640, 480}}) {
    for (int32_t row = 0; row < 16; row++) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << ", row " << row);
      fe.menu.cursor[MENU_PAGE_DISPLAY] = row;
      picture(s);
      for (const char* label : {"Frame Pacing", "Background"}) {
        const menu_row* shown = rows.find(MENU_PAGE_DISPLAY, label);
        ASSERT_NE(shown, nullptr);
        if (shown->visible) {
          EXPECT_NE(rec.find_text(label), nullptr) << label;
        }
      }
    }
  }
}

}  // namespace
