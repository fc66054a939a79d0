// The window's mode and size, fitted to the room its display leaves it, and vsync.
#include "frontend/window_mode.h"

#include "frontend/frontend_state.h"
#include "frontend/platform.h"

void window_size_for_scale(int32_t scale, int32_t* width, int32_t* height) {
  const int64_t limit = 16384;  // beyond any display; keeps every size an int
  int64_t h = int64_t(fe.adapter->height) * scale;
  if (h < 1) h = 1;
  if (h > limit) h = limit;
  double wide = double(h) * fe.adapter->aspect + 0.5;
  if (!(wide >= 1.0)) wide = 1.0;  // also a NaN aspect
  if (wide > double(limit)) wide = double(limit);
  int64_t w = int64_t(wide);
  if (fe.settings.rotation & 1) {
    *width = int32_t(h);
    *height = int32_t(w);
  } else {
    *width = int32_t(w);
    *height = int32_t(h);
  }
}

void window_fit(int32_t w, int32_t h, int32_t room_w, int32_t room_h, int32_t* fit_w,
                int32_t* fit_h) {
  int64_t fw = w, fh = h;
  if (w > 0 && h > 0 && room_w > 0 && room_h > 0 && (w > room_w || h > room_h)) {
    if (int64_t(w) * room_h <= int64_t(h) * room_w) {  // the height limits
      fh = room_h;
      fw = (int64_t(w) * room_h + h / 2) / h;
    } else {
      fw = room_w;
      fh = (int64_t(h) * room_w + w / 2) / w;
    }
  }
  // Below the least size the window grows as a whole, keeping its shape; a side that then passes
  // the room is cut back to it, never below the least size.
  if (fw > 0 && fh > 0 && (fw < WINDOW_MIN_W || fh < WINDOW_MIN_H)) {
    if (int64_t{WINDOW_MIN_W} * fh >= int64_t{WINDOW_MIN_H} * fw) {  // the width is further below
      fh = (fh * WINDOW_MIN_W + fw / 2) / fw;
      fw = WINDOW_MIN_W;
    } else {
      fw = (fw * WINDOW_MIN_H + fh / 2) / fh;
      fh = WINDOW_MIN_H;
    }
    if (room_w > 0 && fw > room_w) fw = room_w;
    if (room_h > 0 && fh > room_h) fh = room_h;
  }
  *fit_w = int32_t(fw < WINDOW_MIN_W ? int64_t{WINDOW_MIN_W} : fw);
  *fit_h = int32_t(fh < WINDOW_MIN_H ? int64_t{WINDOW_MIN_H} : fh);
}

// One axis: [at, at + size) moved into [from, from + room), its start first when it is larger.
static int32_t keep_within(int32_t at, int32_t size, int32_t from, int32_t room) {
  if (int64_t(at) + size > int64_t(from) + room) at = int32_t(int64_t(from) + room - size);
  return at < from ? from : at;
}

void window_keep_inside(const SDL_Rect* room, int32_t w, int32_t h, int32_t* x, int32_t* y) {
  *x = keep_within(*x, w, room->x, room->w);
  *y = keep_within(*y, h, room->y, room->h);
}

// How long after a fit a change of the room fits the window again: the window manager frames a
// new window, or one back from full screen, within a few loops.
static const uint64_t REFIT_WATCH_MS = 2000;

// The window of size w x h moved as little as needed to lie inside the room.
static void move_inside(int32_t w, int32_t h, const SDL_Rect* room) {
  int32_t x = 0, y = 0;
  platform->window_position(&x, &y);
  int32_t to_x = x, to_y = y;
  window_keep_inside(room, w, h, &to_x, &to_y);
  if (to_x != x || to_y != y) platform->window_move(to_x, to_y);
}

// The size w x h fitted to the room, and the window moved as little as needed to lie inside it.
static void fit_in_room(int32_t w, int32_t h, const SDL_Rect* room) {
  window_fit(w, h, room->w, room->h, &w, &h);
  platform->window_size(w, h);
  move_inside(w, h, room);
}

void window_show(int32_t w, int32_t h) {
  fe.window_want_w = w;
  fe.window_want_h = h;
  fe.window_refit_until = 0;
  SDL_Rect room;
  if (!platform->window_room(&room)) {
    window_fit(w, h, 0, 0, &w, &h);  // no room to fit: only raised to the least size
    platform->window_size(w, h);
    return;
  }
  fit_in_room(w, h, &room);
  fe.window_fit_room = room;
  fe.window_refit_until = platform_now() + REFIT_WATCH_MS * platform->frequency() / 1000;
}

void window_follow_frame() {
  if (!fe.window_refit_until) return;
  if (fe.settings.fullscreen || platform_now() > fe.window_refit_until) {
    fe.window_refit_until = 0;
    return;
  }
  SDL_Rect room;
  if (!platform->window_room(&room)) return;
  const SDL_Rect& was = fe.window_fit_room;
  if (room.x != was.x || room.y != was.y || room.w != was.w || room.h != was.h) {
    fit_in_room(fe.window_want_w, fe.window_want_h, &room);
    fe.window_fit_room = room;
    return;
  }
  // A window manager that framed the window after it was placed may have pushed it down by
  // its title bar: moved back inside, at the size it has.
  int32_t w = 0, h = 0;
  platform->window_get_size(&w, &h);
  if (w > 0 && h > 0) move_inside(w, h, &room);
}

void apply_window_mode() {
  recheck_vsync_pacing();
  platform->window_fullscreen(fe.settings.fullscreen);
  if (fe.settings.fullscreen) {
    fe.window_refit_until = 0;
    return;
  }
  int32_t w = 0, h = 0;
  window_size_for_scale(fe.settings.window_scale, &w, &h);
  window_show(w, h);
}

void recheck_vsync_pacing() {
  fe.vsync_unpaced = 0;
  fe.pictures_this_second = 0;  // counted while the finding stood, perhaps minimised
}

void apply_vsync() {
  recheck_vsync_pacing();
  platform->set_vsync(fe.settings.vsync);
}
