// The recording canvas's operations.
#include "canvas_recorder.h"

#include <algorithm>

#include "ui/text.h"

// The user pointer is the recorder that target() stored in the canvas.
static canvas_recorder* recorder_of(canvas* c) {
  return static_cast<canvas_recorder*>(c->user);
}

static void rec_fill(canvas* c, int32_t x, int32_t y, int32_t w, int32_t h, ui_color color) {
  canvas_recorder* recorder = recorder_of(c);
  // Each operation takes the next sequence number, so the order of entries across the four lists
  // can be compared.
  recorder->fills.push_back({x, y, w, h, color, recorder->next_seq++});
}
static void rec_copy(canvas* c, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* dest,
                     double angle, ui_color modulation) {
  canvas_recorder* recorder = recorder_of(c);
  // A copy records the most recently pushed viewport, or an empty rectangle if none was pushed.
  const SDL_Rect viewport = recorder->viewports.empty() ? SDL_Rect{} : recorder->viewports.back();
  recorded_copy copy = {texture,    source != nullptr,    {},      {}, angle,
                        modulation, recorder->next_seq++, viewport};
  if (source) copy.source = *source;
  if (dest) copy.dest = *dest;
  recorder->copies.push_back(copy);
}
static void rec_viewport(canvas* c, const SDL_Rect* rect) {
  canvas_recorder* recorder = recorder_of(c);
  // A null viewport is stored as an all-zero rectangle. It still uses a sequence number, even
  // though it has no entry of its own.
  recorder->viewports.push_back(rect ? *rect : SDL_Rect{0, 0, 0, 0});
  recorder->next_seq++;
}
static int32_t rec_text(canvas* c, const char* text, int32_t x, int32_t y, int32_t size,
                        ui_color color, int32_t align) {
  canvas_recorder* recorder = recorder_of(c);
  const int32_t width = text_measure(text, size);
  // The left edge depends on the alignment. For example, a centred text 100 wide at x 640 starts
  // at 590.
  const int32_t left = align == TEXT_ALIGN_CENTRE  ? x - width / 2
                       : align == TEXT_ALIGN_RIGHT ? x - width
                                                   : x;
  recorder->texts.push_back({text ? text : "", x, y, size, color, align, left, width,
                             text_line_height(size), recorder->next_seq++});
  // The caller receives the measured width, or the fixed text_width when measure_text is off.
  return recorder->measure_text ? width : recorder->text_width;
}

static const canvas_ops recorder_ops = {
    .fill = rec_fill, .copy = rec_copy, .viewport = rec_viewport, .text = rec_text};

canvas canvas_recorder::target() {
  return canvas{.ops = &recorder_ops, .renderer = nullptr, .user = this};
}

void canvas_recorder::clear() {
  fills.clear();
  texts.clear();
  copies.clear();
  viewports.clear();
  next_seq = 0;
}

const recorded_text* canvas_recorder::find_text(const std::string& text) const {
  for (const recorded_text& t : texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

// One rounded rectangle is taken to be a run of 3 + 4 × radius consecutive fills of one colour,
// e.g. 43 for radius 10. A fill of another colour breaks the run, and a run left unfinished at the
// end is dropped.
std::vector<SDL_Rect> canvas_recorder::round_rects(ui_color color, int32_t radius) const {
  std::vector<SDL_Rect> rects;
  const size_t per_rect = 3 + 4 * size_t(radius);
  size_t run = 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const recorded_fill& f : fills) {
    if (f.color != color) {
      run = 0;
      continue;
    }
    // The first fill of a run seeds the box at its corner, even if that fill is empty. Only
    // non-empty fills widen it.
    if (run == 0) x0 = x1 = f.x, y0 = y1 = f.y;
    if (f.w > 0 && f.h > 0) {
      x0 = std::min(x0, f.x), y0 = std::min(y0, f.y);
      x1 = std::max(x1, f.x + f.w), y1 = std::max(y1, f.y + f.h);
    }
    if (++run == per_rect) {
      rects.push_back({x0, y0, x1 - x0, y1 - y0});
      run = 0;
    }
  }
  return rects;
}
