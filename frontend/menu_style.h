// The menu's measures and its accent colour, which the toasts and gadgets drawn over the game
// share with the pages.
#pragma once

#include <cstdint>

#include "frontend/frontend_state.h"
#include "ui/canvas.h"
#include "ui/text.h"

// The accent colour: the accent setting's entry (taken modulo 6) of Azure, Amber, Crimson, Jade,
// Violet and Silver.
ui_color menu_accent_color();

enum {
  MENU_MIN_UNIT = 73,  // the menu's unit at least, from 640 x 480 up: 18 u is then 13 pixels
  MENU_TEXT_MIN = 13,  // pixels: no menu text is smaller from 640 x 480 up
};

// 1 while the ui unit is below MENU_MIN_UNIT (a window narrower than about 935 pixels or lower
// than about 555): the menu is then laid out compactly, with its text raised to 13 pixels from
// 640 x 480 up and the list over the whole width on pages with nothing beside it. Larger
// windows (1280 x 720 has a ui unit of 94) are laid out by the ui unit alone.
inline int32_t menu_compact() {
  return fe.ui_unit < MENU_MIN_UNIT;
}

// The unit the menu, its dialogs and the toasts are laid out in: the ui unit of this loop, but
// MENU_MIN_UNIT in a compact window of at least 640 x 480.
inline int32_t menu_unit() {
  return menu_compact() && fe.output_w >= 640 && fe.output_h >= 480 ? int32_t(MENU_MIN_UNIT)
                                                                    : fe.ui_unit;
}

// n u: the menu's unit of this loop times n / 100, truncated.
inline int32_t menu_units(int32_t n) {
  return menu_unit() * n / 100;
}

// A menu text size of n u, raised to MENU_TEXT_MIN wherever the menu's unit is raised (for the
// few texts smaller than 18 u).
inline int32_t menu_text_size(int32_t n) {
  const int32_t size = menu_units(n);
  return menu_unit() != fe.ui_unit && size < MENU_TEXT_MIN ? int32_t(MENU_TEXT_MIN) : size;
}

// Pages that draw a panel (a picture, a slot's thumbnail) right of their list.
inline bool menu_has_side_panel(int32_t page) {
  return page == MENU_PAGE_MAIN || page == MENU_PAGE_DISPLAY || page == MENU_PAGE_SAVE_STATE ||
         page == MENU_PAGE_LOAD_STATE;
}

// The x where the list of `page` ends in this loop's output: it leaves the right part of the
// window to a page's panel, at 46 % of the width or 520 u; a compact window gives the whole
// width, but for the 40 u margin, to a page that has none.
inline int32_t menu_list_right(int32_t page) {
  const int32_t w = fe.output_w, margin = menu_units(40);
  int32_t right = menu_units(520) > w * 46 / 100 ? menu_units(520) : w * 46 / 100;
  if (menu_compact() && !menu_has_side_panel(page)) right = w - margin;
  return right > w - margin ? w - margin : right;
}

// The footer's text sizes: the hint at 19 u and the key legend at 18 u, never below the
// legible floor, so that the footer reads in the smallest window too.
inline int32_t menu_hint_size() {
  const int32_t size = menu_units(19);
  return size < TEXT_MIN_LEGIBLE ? int32_t(TEXT_MIN_LEGIBLE) : size;
}
inline int32_t menu_legend_size() {
  const int32_t size = menu_units(18);
  return size < TEXT_MIN_LEGIBLE ? int32_t(TEXT_MIN_LEGIBLE) : size;
}

// The top of the footer's text: 52 u above the output's bottom, or higher where two lines of
// the hint at its legible floor need more (2 u, and 2 pixels at least, to spare under them).
inline int32_t menu_footer_top() {
  const int32_t spare = menu_units(2) > 2 ? menu_units(2) : 2;
  const int32_t room = 2 * text_line_height(menu_hint_size()) + spare;
  return fe.output_h - (room > menu_units(52) ? room : menu_units(52));
}

// The y of the line over the menu's footer (the hint and the key legend below it): a tenth of a
// unit above its text. What must stay clear of the footer ends above it.
inline int32_t menu_footer_line_y() {
  return menu_footer_top() - menu_unit() / 10;
}
