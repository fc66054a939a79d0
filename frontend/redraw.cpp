// The time the next picture is due, kept in fe.picture_due for the main loop.
#include "frontend/redraw.h"

#include "frontend/frontend_state.h"
#include "frontend/platform.h"

void redraw_at(uint64_t when) {
  if (when < fe.picture_due) fe.picture_due = when;
}

void redraw_soon() {
  redraw_at(platform_now());
}
