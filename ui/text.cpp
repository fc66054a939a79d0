// Text drawing from the built-in font atlas: UTF-8 decoding, measuring and glyph copies.
#include "ui/text.h"

#include <zlib.h>

#include "ui/textures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// On the renderer font_atlas_init was given: the coverage image as it is, and at half its size
// for text of half the design size and less, which a linear filter alone would thin out (it
// samples two of every four pixels there, so thin strokes come and go).
static SDL_Texture* atlas_texture = nullptr;
static SDL_Texture* half_texture = nullptr;
enum { HALF_W = FONT_IMAGE_WIDTH / 2, HALF_H = FONT_IMAGE_HEIGHT / 2 };

static const double design_size = FONT_DESIGN_SIZE, design_line = FONT_LINE_HEIGHT;

// The blank added between two glyphs: one design pixel, and never less than one pixel on
// screen. The font's own side bearings shrink below a pixel at menu sizes, where "rn" would read
// as "m" and "vv" as "w".
static double letter_spacing(int32_t size) {
  const double scaled = size / design_size;
  return scaled > 1.0 ? scaled : 1.0;
}

// The white texture of a coverage image (the coverage is the alpha), drawn blended with a
// linear filter; null when it cannot be made. `pixels` is the caller's scratch of w x h.
static SDL_Texture* coverage_texture(SDL_Renderer* renderer, const uint8_t* coverage, int32_t w,
                                     int32_t h, uint32_t* pixels) {
  for (size_t i = 0; i < size_t(w) * size_t(h); i++) {
    pixels[i] = uint32_t(coverage[i]) << 24 | 0xFFFFFFu;
  }
  SDL_Texture* texture =
      texture_create(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h,
                     SDL_ScaleModeLinear, SDL_BLENDMODE_BLEND);
  if (texture && SDL_UpdateTexture(texture, nullptr, pixels, w * 4)) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  return texture;
}

int font_atlas_init(SDL_Renderer* renderer) {
  font_atlas_free();
  const uLong image_bytes = uLong(FONT_IMAGE_WIDTH) * FONT_IMAGE_HEIGHT;
  uint8_t* coverage = static_cast<uint8_t*>(malloc(image_bytes));
  uint32_t* pixels = static_cast<uint32_t*>(malloc(image_bytes * 4));
  uLongf out_size = image_bytes;
  if (renderer && coverage && pixels &&
      uncompress(coverage, &out_size, font_image_packed, font_image_packed_size) == Z_OK &&
      out_size == image_bytes) {
    atlas_texture =
        coverage_texture(renderer, coverage, FONT_IMAGE_WIDTH, FONT_IMAGE_HEIGHT, pixels);
    // Each half-size pixel the mean of four, made in place: a row of the half image ends before
    // the full image's row that it is read from begins. The cells' blank columns (two on each
    // side) keep every glyph's half-size cell clear of its neighbours.
    for (int32_t y = 0; y < HALF_H; y++) {
      for (int32_t x = 0; x < HALF_W; x++) {
        const uint8_t* at = coverage + size_t(2 * y) * FONT_IMAGE_WIDTH + size_t(2 * x);
        const uint32_t sum = at[0] + at[1] + at[FONT_IMAGE_WIDTH] + at[FONT_IMAGE_WIDTH + 1];
        coverage[size_t(y) * HALF_W + size_t(x)] = uint8_t((sum + 2) / 4);
      }
    }
    half_texture = coverage_texture(renderer, coverage, HALF_W, HALF_H, pixels);
    if (!atlas_texture || !half_texture) font_atlas_free();
  }
  free(coverage);
  free(pixels);
  return atlas_texture != nullptr;
}

void font_atlas_free() {
  if (atlas_texture) SDL_DestroyTexture(atlas_texture);
  if (half_texture) SDL_DestroyTexture(half_texture);
  atlas_texture = nullptr;
  half_texture = nullptr;
}

uint32_t text_next_code_point(const char** cursor) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(*cursor);
  uint32_t lead = *s++;
  uint32_t code = lead;
  int follow = 0;
  if (lead >= 0xF0) {
    code = lead & 7;
    follow = 3;
  } else if (lead >= 0xE0) {
    code = lead & 15;
    follow = 2;
  } else if (lead >= 0xC0) {
    code = lead & 31;
    follow = 1;
  } else if (lead >= 0x80) {
    code = 0xFFFD;  // a continuation byte on its own
  }
  for (int i = 0; i < follow; i++) {
    if ((*s & 0xC0) != 0x80) {  // also the terminating 0: it stays for the caller
      code = 0xFFFD;
      break;
    }
    code = code << 6 | (*s++ & 63);
  }
  *cursor = reinterpret_cast<const char*>(s);
  return code;
}

int32_t font_glyph_index(uint32_t code_point) {
  if (code_point >= 0x20 && code_point <= 0x7E) return int32_t(code_point - 32);
  if (code_point >= 0xA0 && code_point <= 0xFF) return int32_t(code_point - 65);
  return FONT_QUESTION_GLYPH;
}

int32_t text_size_drawn(int32_t size) {
  return size <= 0 ? 0 : size < TEXT_MIN_LEGIBLE ? int32_t(TEXT_MIN_LEGIBLE) : size;
}

// Adds the advances of the first n bytes of text to *sum and counts their glyphs.
static void add_advances(const char* text, size_t n, double* sum, int32_t* glyphs) {
  if (!text) return;
  const char* const end = text + n;
  while (text < end && *text) {
    *sum += font_glyphs[font_glyph_index(text_next_code_point(&text))].advance;
    ++*glyphs;
  }
}

// The width of glyphs whose advances add up to sum at the design size, spaced at size.
static int32_t run_width(double sum, int32_t glyphs, int32_t size) {
  size = text_size_drawn(size);
  if (glyphs == 0 || size == 0) return 0;
  return int32_t(sum * size / design_size + (glyphs - 1) * letter_spacing(size) + 0.5);
}

int32_t text_measure_bytes(const char* text, size_t n, int32_t size) {
  double sum = 0.0;
  int32_t glyphs = 0;
  add_advances(text, n, &sum, &glyphs);
  return run_width(sum, glyphs, size);
}

int32_t text_measure_joined(const char* first, size_t n, const char* second, int32_t size) {
  double sum = 0.0;
  int32_t glyphs = 0;
  add_advances(first, n, &sum, &glyphs);
  if (second) add_advances(second, strlen(second), &sum, &glyphs);
  return run_width(sum, glyphs, size);
}

int32_t text_measure(const char* text, int32_t size) {
  return text ? text_measure_bytes(text, strlen(text), size) : 0;
}

int32_t text_line_height(int32_t size) {
  return int32_t(text_size_drawn(size) / design_size * design_line + 0.5);
}

int32_t text_draw(canvas* c, const char* text, int32_t x, int32_t y, int32_t size, ui_color color,
                  int32_t align) {
  if (!text) return 0;
  if (c->ops->text) return c->ops->text(c, text, x, y, size, color, align);
  if (!atlas_texture) return 0;
  const int32_t width = text_measure(text, size);
  if (align == TEXT_ALIGN_CENTRE) x -= width / 2;
  if (align == TEXT_ALIGN_RIGHT) x -= width;
  size = text_size_drawn(size);
  if (size == 0) return width;
  const double scale = size / design_size, spacing = letter_spacing(size);
  const bool half = scale <= 0.5;
  SDL_Texture* texture = half ? half_texture : atlas_texture;
  const int32_t height = int32_t(design_line * scale + 0.99);
  double pen = x;
  while (*text) {
    const uint32_t code = text_next_code_point(&text);
    const font_glyph& g = font_glyphs[font_glyph_index(code)];
    if (code != 0x20) {  // the plain space has nothing to draw; U+00A0 is drawn like any glyph
      // The cell, at half size widened to whole half-size pixels (blank columns of the cell's
      // neighbours), in design pixels from its left.
      int32_t from = g.x, to = g.x + g.width;
      if (half) from &= ~1, to += to & 1;
      SDL_Rect source = {from, g.y, to - from, g.height};
      if (half) source = {from / 2, g.y / 2, (to - from) / 2, g.height / 2};
      // Both edges rounded from where they fall, so that every glyph keeps its scaled width
      // and the blank to its neighbours within half a pixel.
      const double cell_left = pen + (g.x_offset - (g.x - from)) * scale;
      const int32_t left = int32_t(floor(cell_left + 0.5)),
                    right = int32_t(floor(cell_left + (to - from) * scale + 0.5));
      const SDL_Rect dest = {left, y, right - left, height};
      c->ops->copy(c, texture, &source, &dest, 0.0, color);
    }
    pen += g.advance * scale + spacing;
  }
  return width;
}
