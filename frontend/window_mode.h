// The window: full screen or a window of the size window_scale gives, never larger than the
// room its display leaves it (the usable area, less the window manager's frame) and always
// wholly inside that room; and the vsync setting handed to the renderer.
#pragma once

#include <SDL.h>

#include <cstdint>

// The least window size: start-up sets it as the window's minimum.
enum { WINDOW_MIN_W = 320, WINDOW_MIN_H = 240 };

// The window size for a window_scale: native height x scale high, that times the descriptor's
// aspect (rounded) wide, swapped for an odd rotation; computed in 64 bits and kept within what a
// window can be.
void window_size_for_scale(int32_t scale, int32_t* width, int32_t* height);

// The largest size of the shape w x h within room_w x room_h: w x h itself when it fits, else
// scaled down, the side that limits taken whole and the other rounded to the nearest pixel. A
// size below the least window size grows to it keeping its shape (224 x 299 gives 320 x 427),
// never past the room unless the least size itself is larger.
void window_fit(int32_t w, int32_t h, int32_t room_w, int32_t room_h, int32_t* fit_w,
                int32_t* fit_h);

// (x, y), the top left of a w x h window, moved as little as needed for the window to lie wholly
// inside the room; to the room's top or left edge on a side where it is larger than the room.
void window_keep_inside(const SDL_Rect* room, int32_t w, int32_t h, int32_t* x, int32_t* y);

// Makes the window w x h, or the largest size of that shape its room takes, and moves it as
// little as needed to lie wholly inside the room. Without a room known, only the size is set
// (raised to the least size).
// For two seconds after, window_follow_frame fits it again when the room changes.
void window_show(int32_t w, int32_t h);

// Called every loop: the window manager puts its frame around a window only once it shows, or is
// back from full screen, and the room is measured without the frame until then. When the room
// has changed since window_show (the frame is known now), the size window_show was asked for is
// fitted again; else a window that is not wholly inside the room (the frame pushed it down) is
// moved back inside. A window resized by hand keeps its size.
void window_follow_frame();

// Full screen (borderless desktop) when the fullscreen setting is on, else a window of the size
// window_scale gives (window_show, in place); whether vsync paces is measured afresh.
void apply_window_mode();

// Hands the vsync setting to the renderer; the loop measures afresh whether it holds presents.
void apply_vsync();

// Forgets that vsync was found not to hold the presents, and the presents counted so far: a
// minimised window presents at once, so the finding is made again once the window shows, its
// mode changes or vsync is switched.
void recheck_vsync_pacing();
