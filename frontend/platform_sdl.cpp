// The program's platform table: each entry is a thin call into SDL on the frontend's window,
// renderer and open controllers.
#include "frontend/frontend_state.h"
#include "frontend/platform.h"

#include <cstring>

static uint64_t sdl_counter() {
  return SDL_GetPerformanceCounter();
}
static uint64_t sdl_frequency() {
  return SDL_GetPerformanceFrequency();
}
static void sdl_delay(uint32_t ms) {
  SDL_Delay(ms);
}

// SDL is given no event to fill, so a waiting event stays queued for the main loop; SDL's 1 means
// an event is there, and every other result (timeout or error) becomes 0.
static int sdl_wait_event(uint32_t timeout_ms) {
  return SDL_WaitEventTimeout(nullptr, int(timeout_ms)) == 1;
}

// The snapshot is zeroed first, so keys past SDL's count, buttons past SDL's list, and controllers
// past the open count all read as up or centred. The key count is capped at INPUT_KEYS and the
// controller count is kept within 0..INPUT_MAX_PADS, so no copy runs past the arrays. A null
// controller slot is still counted but left all zero.
static void sdl_read_input(input_snapshot* out) {
  memset(out, 0, sizeof *out);
  int key_count = 0;
  const uint8_t* keys = SDL_GetKeyboardState(&key_count);
  if (keys) {
    if (key_count > INPUT_KEYS) key_count = INPUT_KEYS;
    memcpy(out->keys, keys, size_t(key_count));
  }
  int pads = fe.controller_count;
  if (pads > INPUT_MAX_PADS) pads = INPUT_MAX_PADS;
  if (pads < 0) pads = 0;
  out->controller_count = pads;
  for (int i = 0; i < pads; i++) {
    SDL_GameController* pad = fe.controllers[i];
    if (!pad) continue;
    // Both limits bound the loop, so a button code SDL has but the snapshot lacks is never
    // written.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < INPUT_PAD_BUTTONS; b++) {
      out->buttons[i][b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) ? 1 : 0;
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && a < INPUT_PAD_AXES; a++) {
      out->axes[i][a] = SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a));
    }
  }
}

// The 0 asks SDL for a playback device, not a capture one.
static SDL_AudioDeviceID sdl_audio_open(const char* device, const SDL_AudioSpec* want,
                                        SDL_AudioSpec* have, int allowed_changes) {
  return SDL_OpenAudioDevice(device, 0, want, have, allowed_changes);
}
static void sdl_audio_close(SDL_AudioDeviceID device) {
  SDL_CloseAudioDevice(device);
}
static void sdl_audio_pause(SDL_AudioDeviceID device, int pause) {
  SDL_PauseAudioDevice(device, pause);
}
static uint32_t sdl_audio_queued(SDL_AudioDeviceID device) {
  return SDL_GetQueuedAudioSize(device);
}
static int sdl_audio_queue(SDL_AudioDeviceID device, const void* data, uint32_t bytes) {
  return SDL_QueueAudio(device, data, bytes);
}
static void sdl_audio_clear(SDL_AudioDeviceID device) {
  SDL_ClearQueuedAudio(device);
}
// SDL can also return -1 here when it cannot list the devices; callers see that value as it is.
static int sdl_audio_device_count() {
  return SDL_GetNumAudioDevices(0);
}
static const char* sdl_audio_device_name(int index) {
  return SDL_GetAudioDeviceName(index, 0);
}

// Each window and renderer entry does nothing when fe.window or fe.renderer is null, and each
// getter then reports zeros.
static void sdl_window_fullscreen(int on) {
  if (fe.window) SDL_SetWindowFullscreen(fe.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
static void sdl_window_size(int32_t w, int32_t h) {
  if (fe.window) SDL_SetWindowSize(fe.window, w, h);
}
static void sdl_window_get_size(int32_t* w, int32_t* h) {
  int ww = 0, wh = 0;
  if (fe.window) SDL_GetWindowSize(fe.window, &ww, &wh);
  *w = ww;
  *h = wh;
}
// A failed read of the usable bounds gives 0. A frame of all zeros outside full screen is taken as
// "not framed yet", so the frame cached in the static array is used instead. For example, usable
// 0,0 1920x1040 with a frame of 30 top and 1 elsewhere gives 1,30 1918x1009. When SDL cannot
// report borders at all, the usable area is kept as it is.
static int sdl_window_room(SDL_Rect* room) {
  int index = fe.window ? SDL_GetWindowDisplayIndex(fe.window) : 0;
  if (index < 0) index = 0;
  if (SDL_GetDisplayUsableBounds(index, room) != 0) return 0;
  // The frame last seen around the window: one back from full screen has none until the window
  // manager frames it again, a few events later, and it gets the same frame as before.
  static int frame[4] = {0, 0, 0, 0};  // top, left, bottom, right
  int top = 0, left = 0, bottom = 0, right = 0;
  if (fe.window && SDL_GetWindowBordersSize(fe.window, &top, &left, &bottom, &right) == 0) {
    if (top || left || bottom || right) {
      frame[0] = top;
      frame[1] = left;
      frame[2] = bottom;
      frame[3] = right;
    } else if (!(SDL_GetWindowFlags(fe.window) & SDL_WINDOW_FULLSCREEN)) {
      top = frame[0];
      left = frame[1];
      bottom = frame[2];
      right = frame[3];
    }
    room->x += left;
    room->y += top;
    room->w -= left + right;
    room->h -= top + bottom;
  }
  // A frame that covers the whole area leaves no room, and the result is 0.
  return room->w > 0 && room->h > 0;
}
static void sdl_window_position(int32_t* x, int32_t* y) {
  int wx = 0, wy = 0;
  if (fe.window) SDL_GetWindowPosition(fe.window, &wx, &wy);
  *x = wx;
  *y = wy;
}
static void sdl_window_move(int32_t x, int32_t y) {
  if (fe.window) SDL_SetWindowPosition(fe.window, x, y);
}
// Like the other getters, this reports 0 when there is no window yet, when the mode cannot be
// read, or when SDL itself gives 0 for an unknown rate.
static int32_t sdl_display_refresh() {
  if (!fe.window) return 0;
  int index = SDL_GetWindowDisplayIndex(fe.window);
  if (index < 0) index = 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}
static void sdl_set_vsync(int on) {
  if (fe.renderer) SDL_RenderSetVSync(fe.renderer, on ? 1 : 0);
}
static void sdl_present() {
  if (fe.renderer) SDL_RenderPresent(fe.renderer);
}
static const char* sdl_error() {
  return SDL_GetError();
}
// Before the window exists, fe.window is null and the box has no parent.
static void sdl_message_box(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, fe.window);
}

// Every member is set here, so any entry can be called without a null check.
const platform_ops platform_sdl = {
    .counter = sdl_counter,
    .frequency = sdl_frequency,
    .delay = sdl_delay,
    .wait_event = sdl_wait_event,
    .read_input = sdl_read_input,
    .audio_open = sdl_audio_open,
    .audio_close = sdl_audio_close,
    .audio_pause = sdl_audio_pause,
    .audio_queued = sdl_audio_queued,
    .audio_queue = sdl_audio_queue,
    .audio_clear = sdl_audio_clear,
    .audio_device_count = sdl_audio_device_count,
    .audio_device_name = sdl_audio_device_name,
    .window_fullscreen = sdl_window_fullscreen,
    .window_size = sdl_window_size,
    .window_get_size = sdl_window_get_size,
    .window_room = sdl_window_room,
    .window_position = sdl_window_position,
    .window_move = sdl_window_move,
    .display_refresh = sdl_display_refresh,
    .set_vsync = sdl_set_vsync,
    .present = sdl_present,
    .error = sdl_error,
    .message_box = sdl_message_box,
};

// Tests replace this pointer, and platform_now and every other caller then go through their table.
const platform_ops* platform = &platform_sdl;
