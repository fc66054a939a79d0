// Start-up's steps that tests check on their own; frontend_start (frontend_run.h) runs them all.
#pragma once

#include <cstdint>

// The first window's size as asked for: window_scale's size (window_size_for_scale), or the
// exact size --window gave when it is at least the least window size (320 x 240). window_scale
// itself is never changed: the window is fitted to the screen (window_fit), the setting stays.
void startup_window_request(int32_t window_w, int32_t window_h, int32_t* w, int32_t* h);
