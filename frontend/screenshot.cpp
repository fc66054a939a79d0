// Screenshots: turning the picture into RGB bytes, naming the file and writing the PNG.
#include "frontend/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "frontend/file_messages.h"
#include "frontend/frontend_state.h"
#include "frontend/messages.h"
#include "frontend/paths.h"
#include "frontend/picture.h"
#include "frontend/png_writer.h"

// Each output row starts where picture_turn_row places it in the source and steps by its dx, dy
// per pixel. The top byte of each pixel is dropped, so 0x00336699 gives 0x33, 0x66, 0x99.
void screenshot_rotate_rgb(const uint32_t* frame, int32_t width, int32_t height, int32_t rotation,
                           uint8_t* out) {
  // An odd rotation swaps the sides, so 320x240 at rotation 1 comes out 240 wide and 320 high.
  const int32_t out_w = (rotation & 1) ? height : width, out_h = (rotation & 1) ? width : height;
  for (int32_t y = 0; y < out_h; y++) {
    turn_walk at = picture_turn_row(width, height, rotation, y);
    for (int32_t x = 0; x < out_w; x++, at.sx += at.dx, at.sy += at.dy) {
      const uint32_t p = frame[size_t(at.sy) * size_t(width) + size_t(at.sx)];
      *out++ = uint8_t(p >> 16);
      *out++ = uint8_t(p >> 8);
      *out++ = uint8_t(p);
    }
  }
}

// The size comes from the adapter, and w*h*3 bytes fit the picture whichever way it is turned.
uint8_t* screenshot_rgb(int32_t rotation, int32_t* width, int32_t* height) {
  const int32_t w = int32_t(fe.adapter->width), h = int32_t(fe.adapter->height);
  if (!fe.frame || w <= 0 || h <= 0) return nullptr;
  uint8_t* rgb = static_cast<uint8_t*>(malloc(size_t(w) * size_t(h) * 3));
  if (!rgb) return nullptr;
  screenshot_rotate_rgb(fe.frame, w, h, rotation, rgb);
  *width = (rotation & 1) ? h : w;
  *height = (rotation & 1) ? w : h;
  return rgb;
}

// When localtime_r fails the stamp stays empty and the name is just "-345.png" for frame 12345.
// The name buffer has room for a full stamp plus the suffix.
int take_screenshot() {
  char stamp[64] = "";
  char name[80];
  char path[FILE_PATH_MAX];
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "shot-%Y%m%d-%H%M%S", &local);
  snprintf(name, sizeof name, "%s-%03u.png", stamp, unsigned(fe.frame_counter % 1000));
  char reason[FILE_MESSAGE_MAX] = "";
  const int path_ok = path_join_for_writing(path, sizeof path, fe.screenshots_dir, name);
  // The reason is taken from errno at once, before later calls can change it. The run still goes
  // on to the failure toast, with path holding the name alone.
  if (!path_ok) file_error_text(errno, reason, sizeof reason);

  int32_t w = 0, h = 0;
  uint8_t* rgb = screenshot_rgb(fe.settings.rotation, &w, &h);
  // This is the silent 0: no toast is shown when the buffer cannot be allocated.
  if (!rgb) return 0;
  // A name already taken (two shots in one second, the clock set back) gets the next free one.
  char placed[FILE_PATH_MAX];
  if (path_ok) path_make_parent_dirs(path);  // a failure shows as the write's own
  const int written = path_ok && png_write_rgb_new(path, rgb, w, h, placed, reason, sizeof reason);
  free(rgb);
  if (written) {
    // The toast shows the name actually used, which may be a "-2" variant rather than path.
    show_toast("Screenshot saved: %s", path_basename(placed));
  } else {
    show_failure_toast("Screenshot failed: ", path, reason, "");
  }
  return written;
}
