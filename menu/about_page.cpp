// The About page: the descriptor's About text, then the data folder, the SDL version and
// renderer, the profile and the feature summary, above the toolkit's footer. The text is wrapped
// to the window once: a line the descriptor breaks in the middle of a sentence goes on with the
// next one, so no short piece is left before its break. What does not fit above the footer is
// left out, and the last line shown ends in "..." to say so.
#include "menu/about_page.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/frontend_state.h"
#include "menu/menu_toolkit.h"
#include "ui/text.h"
#include "ui/text_fit.h"

// The page's lines as laid out, top to bottom, before any is drawn; their texts one after
// another in `chars`.
enum { ABOUT_MAX_LINES = 96, ABOUT_CHARS = 16384 };
struct about_line {
  size_t text;  // offset in chars
  int32_t y, size;
  ui_color color;
};
struct about_layout {
  about_line lines[ABOUT_MAX_LINES];
  int32_t count;
  char chars[ABOUT_CHARS];
  size_t used;
  int32_t x, width;
};

// Adds the first n bytes of text as a line (nothing once the layout is full).
static void add_line(about_layout* l, const char* text, size_t n, int32_t y, int32_t size,
                     ui_color color) {
  if (l->count >= ABOUT_MAX_LINES || l->used + n + 1 > sizeof l->chars) return;
  about_line& line = l->lines[l->count++];
  line.text = l->used;
  memcpy(l->chars + l->used, text, n);
  l->chars[l->used + n] = '\0';
  l->used += n + 1;
  line.y = y;
  line.size = size;
  line.color = color;
}

// The text broken into lines no wider than the page, each `step` below the one before, from y.
// Gives the y below the last line (y itself for empty text).
static int32_t add_wrapped(about_layout* l, const char* text, int32_t y, int32_t size, int32_t step,
                           ui_color color) {
  for (const char* at = text; *at;) {
    const int32_t n = text_fit_line(at, int32_t(strlen(at)), l->width, size);
    add_line(l, at, size_t(n), y, size, color);
    y += step;
    at += n;
    while (*at == ' ') at++;
  }
  return y;
}

// "<name><path>" into out, the path shortened from its left when the line would be wider than
// width at size.
static void about_path_line(const char* name, const char* path, int32_t size, int32_t width,
                            char* out, size_t out_size) {
  char cut[2112];
  text_cut_path(path, size, width - text_measure(name, size), cut, sizeof cut);
  snprintf(out, out_size, "%s", name);
  const size_t n = strlen(out);
  snprintf(out + n, out_size - n, "%s", cut);
}

static bool ends_sentence(const char* text, size_t n) {
  while (n > 0 && text[n - 1] == ' ') n--;
  return n > 0 && strchr(".!?", text[n - 1]) != nullptr;
}

// The descriptor's About text from y: its lines cut to 255 characters each; a line that ends a
// sentence, and an empty line, end a paragraph; the lines of a paragraph are joined by a blank
// and wrapped as one. An empty line keeps its row; a final '\n' starts no line. Gives the y
// below the text.
static int32_t add_about_text(about_layout* l, const char* about, int32_t y) {
  const int32_t size = menu_units(21), step = menu_units(30);
  const ui_color color = 0xffdcd2ce;
  char paragraph[2048] = "";
  for (const char* at = about; at && *at;) {
    const char* end = strchr(at, '\n');
    const size_t n = end ? size_t(end - at) : strlen(at);
    size_t kept = n < 255 ? n : 255;
    while (kept < n && kept > 0 && (uint8_t(at[kept]) & 0xC0) == 0x80) kept--;  // whole characters
    const size_t used = strlen(paragraph);
    if (kept > 0) {
      snprintf(paragraph + used, sizeof paragraph - used, "%s%.*s", used ? " " : "", int(kept), at);
    }
    if (kept == 0 || ends_sentence(at, kept) || !end || !end[1]) {
      y = add_wrapped(l, paragraph, y, size, step, color);
      if (kept == 0) y += step;  // the empty line's row
      paragraph[0] = '\0';
    }
    at = end ? end + 1 : at + n;
  }
  return y;
}

void menu_page_about() {
  menu_begin_page("About", nullptr);
  menu_end_page();
  if (menu_page_gone()) return;

  static about_layout layout;
  about_layout* l = &layout;
  l->count = 0;
  l->used = 0;
  l->x = menu_units(40);
  l->width = fe.output_w - 2 * l->x;
  const int32_t y = add_about_text(l, fe.adapter->about, menu_units(160));

  const ui_color grey = 0xffa0928c;
  const int32_t size = menu_units(18);
  char text[2112];
  about_path_line("Data folder: ", fe.data_dir, size, l->width, text, sizeof text);
  add_line(l, text, strlen(text), y + menu_units(16), size, grey);

  SDL_version version;
  SDL_GetVersion(&version);
  SDL_RendererInfo info;
  const char* renderer = fe.renderer && SDL_GetRendererInfo(fe.renderer, &info) == 0 && info.name
                             ? info.name
                             : "SDL_Renderer";
  snprintf(text, sizeof text, "SDL %d.%d.%d   Renderer: %s", int(version.major), int(version.minor),
           int(version.patch), renderer);
  add_line(l, text, strlen(text), y + menu_units(44), size, grey);

  about_path_line("Profile: ", fe.profile.valid ? fe.profile.path : "none (adapter defaults)", size,
                  l->width, text, sizeof text);
  add_line(l, text, strlen(text), y + menu_units(72), size, grey);

  const int32_t small = menu_text_size(16);
  add_wrapped(l, fe.feature_summary, y + menu_unit(), small, text_line_height(small), grey);

  // The lines that end above the footer; the last of them says when more was left out.
  const int32_t bottom = menu_footer_line_y() - menu_units(8);
  int32_t shown = 0;
  while (shown < l->count && l->lines[shown].y + text_line_height(l->lines[shown].size) <= bottom) {
    shown++;
  }
  canvas* c = &fe.draw;
  for (int32_t i = 0; i < shown; i++) {
    const about_line& line = l->lines[i];
    const char* drawn = l->chars + line.text;
    char last[ABOUT_CHARS];
    if (i == shown - 1 && shown < l->count) {
      text_cut_more(drawn, line.size, l->width, last, sizeof last);
      drawn = last;
    }
    text_draw(c, drawn, l->x, line.y, line.size, line.color, TEXT_ALIGN_LEFT);
  }

  if (fe.menu.nav_accept || fe.menu.nav_back) menu_pop_page();
}
