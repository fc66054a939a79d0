// When the picture changes by itself. With no game advancing, the main loop draws a picture only
// after input or when something drawn with time is due to change (a page fading in, the
// highlight gliding, a toast ending, a countdown), and otherwise waits for events. Whatever is
// drawn with time says here when it next changes, each time it is drawn.
#pragma once

#include <cstdint>

// The picture changes at counter time `when`: it is drawn again then at the latest.
void redraw_at(uint64_t when);

// The next picture differs from this one (something is moving): it is drawn at the full rate.
void redraw_soon();
