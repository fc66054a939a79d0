// The menu toolkit: page layout, rows, cursor movement and the footer.
#include "menu/menu_toolkit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/frontend_state.h"
#include "frontend/platform.h"
#include "frontend/redraw.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/text_fit.h"

static menu_row_hook_fn row_hook = nullptr;
static void* row_hook_user = nullptr;

// What the keys do on the current page this frame, for the legend: set by menu_item for the
// row under the cursor and by the page, reset by menu_begin_page.
static struct {
  int32_t selects;  // the selected row is enabled: Enter activates it
  int32_t changes;  // ...and takes Left and Right as steps
  int32_t no_back;  // Back does nothing on this page now
} keys;

// Which ways a row's value can be stepped: an arrow shows only for a way that still works.
struct row_ways {
  bool less;  // Left lowers it
  bool more;  // Right raises it
};

void menu_set_row_hook(menu_row_hook_fn hook, void* user) {
  row_hook = hook;
  row_hook_user = user;
}

int32_t menu_beside_list(int32_t left) {
  const menu_state& m = fe.menu;
  // The highlight ends at the list's right edge; the scroll bar takes 8 u to 11 u beyond it.
  const int32_t clear = m.list_x + m.list_width + menu_units(16);
  return left > clear ? left : clear;
}

int32_t menu_panel_left(int32_t page) {
  const int32_t w = fe.output_w;
  return menu_beside_list(page == MENU_PAGE_MAIN ? w / 2 : w * 52 / 100);
}

int32_t menu_text_lines(const char* text, int32_t x, int32_t y, int32_t width, int32_t size,
                        int32_t line_step, ui_color color, int32_t align) {
  if (!text) return y;
  for (const char* at = text; *at;) {
    const int32_t n = text_fit_line(at, int32_t(strlen(at)), width, size);
    char line[200];
    snprintf(line, sizeof line, "%.*s", int(n), at);
    text_draw(&fe.draw, line, x, y, size, color, align);
    y += line_step;
    at += n;
    while (*at == ' ') at++;
  }
  return y;
}

int32_t menu_page_gone() {
  const menu_state& m = fe.menu;
  return m.stack_changes != m.drawn_changes || m.depth != m.drawn_depth ||
         fe.menu_open != m.drawn_menu_open || menu_top_page() != m.drawn_page;
}

void menu_begin_page(const char* title, const char* subtitle) {
  menu_state& m = fe.menu;
  m.drawn_changes = m.stack_changes;
  m.drawn_depth = m.depth;
  m.drawn_menu_open = fe.menu_open;
  m.drawn_page = menu_top_page();

  const int32_t w = fe.output_w;
  const uint64_t now = platform_now();
  const uint64_t frequency = fe.frequency ? fe.frequency : platform->frequency();
  const double elapsed_ms = now > m.page_open_time && frequency
                                ? double(now - m.page_open_time) * 1000.0 / frequency
                                : 0.0;
  const double fade = elapsed_ms >= 160.0 ? 1.0 : elapsed_ms / 160.0;
  const uint32_t a = uint32_t(fade * 255.0);
  if (fade < 1.0) redraw_soon();

  const int32_t x0 = menu_units(40), y0 = menu_units(36);
  const int32_t right = menu_list_right(m.drawn_page);
  m.list_x = x0;
  m.list_width = right - x0;
  m.row_height = menu_units(48);
  m.list_top = y0 + menu_units(110);

  // The title block. The descenders of a title ("Hotkeys", "Gameplay") end a few units above
  // the subtitle's tallest letters. The subtitle wraps after whole words, short of a panel
  // beside the list, onto a second line where it must; the list then begins a line lower.
  canvas* c = &fe.draw;
  text_draw(c, fe.adapter->title, x0, y0, menu_units(22), ui_with_alpha(0x00ac9c96, a),
            TEXT_ALIGN_LEFT);
  text_draw(c, title, x0, y0 + menu_units(28), menu_units(44), ui_with_alpha(0x00faf6f4, a),
            TEXT_ALIGN_LEFT);
  draw_fill_rect(c, x0, y0 + menu_units(86), menu_units(64), menu_unit() / 25,
                 ui_with_alpha(menu_accent_color(), a));
  if (subtitle && subtitle[0]) {
    // A panel's frame reaches 8 u left of where it begins; the subtitle keeps 8 u clear of it.
    const int32_t end =
        menu_has_side_panel(m.drawn_page) ? menu_panel_left(m.drawn_page) - menu_units(16) : w - x0;
    const int32_t size = menu_units(18), width = end - x0 - menu_units(80);
    char lines[2][TEXT_LINE_CHARS];
    const int32_t count = text_wrap_lines(subtitle, size, width, width, 2, lines);
    for (int32_t i = 0; i < count; i++) {
      text_draw(c, lines[i], x0 + menu_units(80), y0 + menu_units(82) + i * text_line_height(size),
                size, ui_with_alpha(0x00ac9c96, a), TEXT_ALIGN_LEFT);
    }
    if (count > 1) m.list_top += (count - 1) * text_line_height(size);
  }
  // The list ends 18 u above the footer's text, which takes the room two lines of its hint need.
  m.list_bottom = menu_footer_top() - menu_units(18);
  m.visible_rows = m.row_height > 0 ? (m.list_bottom - m.list_top) / m.row_height : 0;
  if (m.visible_rows < 3) m.visible_rows = 3;
  m.rows_emitted = 0;
  m.hint[0] = '\0';
  // A page's cursor starts on its first enabled row (the Main Menu without a ROM: not on the
  // disabled Start Game), found as the rows come.
  m.placing = !m.cursor_placed[m.drawn_page] && m.cursor[m.drawn_page] == 0;
  keys = {};
}

void menu_legend_without_back() {
  keys.no_back = 1;
}

// The label from label_x and the value ending at value_right, on one line at label_y. The label
// takes all the room the value leaves it, 8 u short of it, before it is cut with "...". With
// arrows, the value reads "<  value  >", the arrow of a way the value cannot go left out (its
// place kept, so the value does not move); where the label would be cut beside that, the arrows
// stand one blank from the value instead.
static void draw_label_and_value(const char* label, const char* value, bool arrows, row_ways ways,
                                 int32_t label_x, int32_t label_y, int32_t value_right,
                                 ui_color label_color, ui_color value_color) {
  canvas* c = &fe.draw;
  const int32_t s = menu_units(24), value_size = menu_units(22), gap = menu_units(8);
  const int32_t label_w = text_measure(label, s);
  const char* blanks = "  ";
  char text[300];
  if (arrows) {
    snprintf(text, sizeof text, "<%s%s%s>", blanks, value, blanks);
  } else {
    snprintf(text, sizeof text, "%s", value);
  }
  if (arrows && label_x + label_w + gap > value_right - text_measure(text, value_size)) {
    blanks = " ";
    snprintf(text, sizeof text, "<%s%s%s>", blanks, value, blanks);
  }
  const int32_t value_left = value_right - text_measure(text, value_size);
  char cut[300];
  text_cut_end(label, s, value_left - gap - label_x, cut, sizeof cut);
  text_draw(c, cut, label_x, label_y, s, label_color, TEXT_ALIGN_LEFT);
  if (!arrows || (ways.less && ways.more)) {
    text_draw(c, text, value_right, label_y, value_size, value_color, TEXT_ALIGN_RIGHT);
    return;
  }
  // One arrow or none: the value where the whole text puts it, and the arrow that works.
  char part[300];
  if (ways.less) {
    snprintf(part, sizeof part, "<%s%s", blanks, value);
    text_draw(c, part, value_left, label_y, value_size, value_color, TEXT_ALIGN_LEFT);
  } else if (ways.more) {
    snprintf(part, sizeof part, "%s%s>", value, blanks);
    text_draw(c, part, value_right, label_y, value_size, value_color, TEXT_ALIGN_RIGHT);
  } else {
    snprintf(part, sizeof part, "%s%s>", value, blanks);
    text_draw(c, value, value_right - text_measure(part, value_size), label_y, value_size,
              value_color, TEXT_ALIGN_LEFT);
  }
}

// One row (menu_item), with the ways its value can still be stepped.
static int emit_row(const char* label, const char* value, int32_t enabled, int32_t* step,
                    const char* hint, row_ways ways) {
  menu_state& m = fe.menu;
  if (step) *step = 0;
  if (menu_page_gone()) return 0;
  const int32_t page = m.drawn_page;
  const int32_t row = m.rows_emitted++;
  const int32_t f = m.first_row[page];
  const bool visible = row >= f && row < f + m.visible_rows;
  if (!label) label = "";
  if (m.placing && row == m.cursor[page]) {
    if (enabled) {
      m.placing = 0;
    } else {
      m.cursor[page] = row + 1;
    }
  }

  const int32_t y = m.list_top + (row - f) * m.row_height;
  const int32_t hh = m.row_height - menu_units(6);
  const bool hovering = visible && m.mouse_x >= m.list_x && m.mouse_x < m.list_x + m.list_width &&
                        m.mouse_y >= y && m.mouse_y < y + hh;
  if (hovering && m.mouse_moved) m.cursor[page] = row;
  const bool selected = row == m.cursor[page];

  if (row_hook) {
    const menu_row_record record = {page,         row,  label,    value,  enabled ? 1 : 0,
                                    step ? 1 : 0, hint, selected, visible};
    row_hook(&record, row_hook_user);
  }
  if (!visible) return 0;

  canvas* c = &fe.draw;
  const ui_color accent = menu_accent_color();
  if (selected) {
    const float target = float(y);
    if (m.highlight_y < 0.0f) m.highlight_y = target;
    m.highlight_y += (target - m.highlight_y) * 0.35f;
    const int32_t box_top = int32_t(m.highlight_y + 0.5f);
    // Within half a pixel the box stands where it will stay: the glide has ended.
    if (fabsf(target - m.highlight_y) < 0.5f) {
      m.highlight_y = target;
    } else {
      redraw_soon();
    }
    const ui_color box = ui_rgba(ui_color_r(accent) / 5 + 20, ui_color_g(accent) / 5 + 22,
                                 ui_color_b(accent) / 5 + 30, 235);
    draw_round_rect(c, m.list_x - menu_units(12), box_top, m.list_width + menu_units(12), hh,
                    menu_units(8), box);
    draw_fill_rect(c, m.list_x - menu_units(12), box_top + menu_units(8), menu_unit() / 25,
                   hh - menu_units(16), accent);
    if (hint) snprintf(m.hint, sizeof m.hint, "%s", hint);
    keys.selects = enabled != 0;
    keys.changes = enabled && step;
  }

  const int32_t s = menu_units(24);
  const int32_t label_x = m.list_x + menu_units(8),
                value_right = m.list_x + m.list_width - menu_units(16);
  const int32_t label_y = y + (hh - text_line_height(s)) / 2;
  const ui_color label_color = !enabled ? 0xff706460 : selected ? 0xffffffff : 0xffdcd2ce;
  const ui_color value_color = selected && enabled ? accent : enabled ? 0xffb6a6a0 : 0xff706460;
  char cut[300];
  if (!value) {
    text_cut_end(label, s, value_right - label_x, cut, sizeof cut);
    text_draw(c, cut, label_x, label_y, s, label_color, TEXT_ALIGN_LEFT);
  } else {
    draw_label_and_value(label, value, selected && enabled && step, ways, label_x, label_y,
                         value_right, label_color, value_color);
  }
  if (!selected || !enabled) return 0;
  if (step) {
    if (m.nav_left) *step = -1;
    if (m.nav_right) *step = 1;
  }
  if (m.nav_accept) return 1;
  return hovering && m.mouse_click ? 1 : 0;
}

int menu_item(const char* label, const char* value, int32_t enabled, int32_t* step,
              const char* hint) {
  return emit_row(label, value, enabled, step, hint, {true, true});
}

int menu_item_clamped(const char* label, const char* value, int32_t enabled, int32_t* step,
                      const char* hint, int32_t number, int32_t lo, int32_t hi) {
  // A step from outside the range brings the number into it, so only the ends themselves stop.
  return emit_row(label, value, enabled, step, hint, {number != lo, number != hi});
}

// The footer under its line: the key legend at the right of the first line, the hint left of
// it, going on under the legend on a second line when it is longer, and cut after a word with
// "..." when two lines are not enough. Its text never goes below the legible floor; the layout
// leaves it the room (menu_footer_top).
static void draw_footer(const char* legend) {
  const menu_state& m = fe.menu;
  canvas* c = &fe.draw;
  const int32_t w = fe.output_w;
  const int32_t line_y = menu_footer_line_y(), fy = menu_footer_top();
  const int32_t hint_size = menu_hint_size(), legend_size = menu_legend_size();
  const int32_t left = menu_units(40), right = w - menu_units(40);
  draw_fill_rect(c, 0, line_y, w, 1, 0xff382c28);
  int32_t beside = right - left;
  if (legend[0]) {
    text_draw(c, legend, right, fy, legend_size, 0xff82746e, TEXT_ALIGN_RIGHT);
    beside -= text_measure(legend, legend_size) + menu_units(24);
  }
  char lines[2][TEXT_LINE_CHARS];
  const int32_t count = text_wrap_lines(m.hint, hint_size, beside, right - left, 2, lines);
  for (int32_t i = 0; i < count; i++) {
    text_draw(c, lines[i], left, fy + i * text_line_height(hint_size), hint_size, 0xffbeb0aa,
              TEXT_ALIGN_LEFT);
  }
}

// The legend of the keys that work here: Select and Change on the selected row when they do
// something, Back unless the page says it does nothing. Its parts stand five blanks apart, or
// three where that is too wide for the footer (a window of 320 pixels), and it is cut at its
// end only where even that is too wide.
static void footer_legend(char* out, size_t out_size) {
  const char* const parts[3] = {keys.selects ? "Enter/A  Select" : nullptr,
                                keys.no_back ? nullptr : "Esc/B  Back",
                                keys.changes ? "Left/Right  Change" : nullptr};
  const int32_t width = fe.output_w - 2 * menu_units(40);
  char legend[64];
  static const char* const gaps[2] = {"     ", "   "};
  for (const char* gap : gaps) {
    legend[0] = '\0';
    for (const char* part : parts) {
      if (!part) continue;
      const size_t used = strlen(legend);
      snprintf(legend + used, sizeof legend - used, "%s%s", used ? gap : "", part);
    }
    if (text_measure(legend, menu_legend_size()) <= width) break;
  }
  text_cut_end(legend, menu_legend_size(), width, out, out_size);
}

void menu_end_page() {
  menu_state& m = fe.menu;
  if (menu_page_gone()) return;
  const int32_t page = m.drawn_page;
  const int32_t n = m.rows_emitted;
  char legend[64];
  if (n == 0) {
    // A page of text alone (About) keeps its cursor and still says how to leave it.
    footer_legend(legend, sizeof legend);
    draw_footer(legend);
    return;
  }

  int32_t& cursor = m.cursor[page];
  int32_t& first = m.first_row[page];
  if (m.placing) cursor = 0;  // no row is enabled: the first one, as on any page
  m.placing = 0;
  m.cursor_placed[page] = 1;
  cursor -= m.wheel;
  if (m.nav_up) cursor -= 1;
  if (m.nav_down) cursor += 1;
  if (m.nav_page_up) cursor -= m.visible_rows;
  if (m.nav_page_down) cursor += m.visible_rows;
  // Single steps wrap around the list; page steps and the wheel stop at the ends.
  if (cursor < 0) cursor = m.nav_up && !m.nav_page_up ? n - 1 : 0;
  if (cursor >= n) cursor = m.nav_down && !m.nav_page_down ? 0 : n - 1;

  if (cursor < first) first = cursor;
  if (cursor >= first + m.visible_rows) first = cursor - m.visible_rows + 1;
  if (first > n - m.visible_rows) first = n - m.visible_rows > 0 ? n - m.visible_rows : 0;

  canvas* c = &fe.draw;
  if (n > m.visible_rows) {
    const int32_t track = m.list_bottom - m.list_top;
    const int32_t x = m.list_x + m.list_width + menu_units(8);
    draw_fill_rect(c, x, m.list_top, menu_units(3), track, 0xff382c28);
    draw_fill_rect(c, x, m.list_top + first * track / n, menu_units(3), m.visible_rows * track / n,
                   menu_accent_color());
  }

  footer_legend(legend, sizeof legend);
  draw_footer(legend);
}
