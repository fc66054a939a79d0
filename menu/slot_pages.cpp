// The Save State and Load State pages.
#include "menu/slot_pages.h"

#include <cstdio>
#include <ctime>

#include "frontend/confirm_actions.h"
#include "frontend/frontend_state.h"
#include "frontend/messages.h"
#include "frontend/slots.h"
#include "menu/menu_preview.h"
#include "menu/menu_toolkit.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "ui/text_fit.h"

// The row's value: "Empty", the save time as local time, or "Unusable".
static void slot_value(const slot_info* slot, char* out, size_t out_size) {
  if (!slot->exists) {
    snprintf(out, out_size, "Empty");
  } else if (slot->usable) {
    const time_t when = time_t(slot->save_time);
    struct tm local;
    if (!localtime_r(&when, &local) || strftime(out, out_size, "%Y-%m-%d %H:%M", &local) == 0) {
      snprintf(out, out_size, "?");
    }
  } else {
    snprintf(out, out_size, "Unusable");
  }
}

// What the frame says under the slot's picture, in lines no wider than it: the save time and
// the frame count on one line where they fit, else one over the other; a damaged slot's reason
// on up to two lines; nothing for an empty slot. Gives the number of lines.
static int32_t slot_caption(const slot_info* slot, const char* value, int32_t size, int32_t width,
                            char (*lines)[TEXT_LINE_CHARS]) {
  if (slot->usable) {
    char frames[48];
    snprintf(frames, sizeof frames, "%u frames played", unsigned(slot->frame_counter));
    snprintf(lines[0], TEXT_LINE_CHARS, "%s   -   %s", value, frames);
    if (text_measure(lines[0], size) <= width) return 1;
    text_cut_words(value, size, width, lines[0], TEXT_LINE_CHARS);
    text_cut_words(frames, size, width, lines[1], TEXT_LINE_CHARS);
    return 2;
  }
  return slot->exists ? text_wrap_lines(slot->reason, size, width, width, 2, lines) : 0;
}

// The panel beside the list for the slot under the cursor: a frame holding the slot's picture
// and, under it, its caption.
static void draw_slot_preview(const slot_info* slot, const char* value) {
  const int32_t w = fe.output_w, h = fe.output_h, u = menu_unit();
  const int32_t left = menu_panel_left(MENU_PAGE_SAVE_STATE), top = menu_units(150);
  int32_t box_w = 0, box_h = 0;
  menu_preview_fit(w - menu_units(60) - left, h - menu_units(160) - menu_units(150), &box_w,
                   &box_h);
  if (box_w <= 0 || box_h <= 0) return;  // no room beside the list
  const int32_t size = slot->usable ? u / 5 : menu_units(18), line = text_line_height(size);
  char lines[2][TEXT_LINE_CHARS];
  const int32_t count = slot_caption(slot, value, size, box_w, lines);
  const int32_t caption_top = top + box_h + menu_units(12);
  const int32_t bottom =
      count ? caption_top + count * line + menu_units(8) : top + box_h + menu_units(8);
  canvas* c = &fe.draw;
  draw_round_rect(c, left - menu_units(8), top - menu_units(8), box_w + menu_units(16),
                  bottom - top + menu_units(8), u / 10, 0xff2e221e);
  if (slot->usable && slot->thumbnail) {
    menu_preview_copy(slot->thumbnail, left, top, box_w, box_h);
  } else {
    draw_fill_rect(c, left, top, box_w, box_h, 0xff120c0a);
    // A usable slot whose thumbnail could not be made is still usable: an empty box, no word.
    if (!slot->usable) {
      text_draw(c, slot->exists ? "Unusable" : "Empty", left + box_w / 2,
                top + box_h / 2 - menu_units(16), menu_units(28), 0xff8c7e78, TEXT_ALIGN_CENTRE);
    }
  }
  const ui_color color = slot->usable ? 0xffcec2be : 0xff78a0ff;
  for (int32_t i = 0; i < count; i++) {
    text_draw(c, lines[i], left, caption_top + i * line, size, color, TEXT_ALIGN_LEFT);
  }
}

void menu_page_state_slots(int32_t save) {
  if (fe.slots_dirty) refresh_slot_info();
  menu_begin_page(save ? "Save State" : "Load State",
                  "Thumbnails show the moment each slot was saved");
  const int32_t page = save ? MENU_PAGE_SAVE_STATE : MENU_PAGE_LOAD_STATE;
  for (int32_t i = save ? 1 : 0; i <= 10 && !menu_page_gone(); i++) {
    const slot_info* slot = &fe.slots[i];
    char label[32];
    if (i == 0) {
      snprintf(label, sizeof label, "Autosave");
    } else {
      snprintf(label, sizeof label, "Slot %d%s", int(i), i == fe.slot ? "  *" : "");
    }
    char value[48];  // a date and time, "Empty" or "Unusable"
    slot_value(slot, value, sizeof value);
    const int32_t under_cursor = fe.menu.rows_emitted == fe.menu.cursor[page];
    const int32_t enabled = save || slot->usable;
    const char* hint = slot->exists && !slot->usable ? slot->reason : nullptr;

    if (menu_item(label, value, enabled, nullptr, hint)) {
      if (save && slot->exists) {
        show_confirm(CONFIRM_SAVE_SLOT, i, "Overwrite slot %d (saved %s)?", int(i), value);
      } else if (save) {
        save_chosen_slot(i);
      } else if (fe.running) {
        show_confirm(CONFIRM_LOAD_SLOT, i, "Load %s? Unsaved progress will be lost.", label);
      } else if (load_slot(i)) {
        if (i != 0) fe.slot = i;
        close_menu();
      }
    } else if (under_cursor && fe.menu.row_action == 2 && i >= 1 && slot->exists) {
      show_confirm(CONFIRM_DELETE_SLOT, i, "Delete slot %d?", int(i));
    }
    // After an action that changed the stack the page is gone: nothing more is drawn.
    if (under_cursor && !menu_page_gone()) draw_slot_preview(slot, value);
  }
  menu_end_page();
  if (menu_page_gone()) return;
  if (fe.menu.nav_back) menu_pop_page();
}

void menu_page_save_state() {
  menu_page_state_slots(1);
}

void menu_page_load_state() {
  menu_page_state_slots(0);
}
