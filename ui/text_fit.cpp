// Breaking, cutting and shortening text to fit a width.
#include "ui/text_fit.h"

#include <cstdio>
#include <cstring>

#include "ui/text.h"

static bool is_break(char ch) {
  return ch == ' ' || ch == '/' || ch == '\\';
}

static bool is_continuation(char ch) {
  return (uint8_t(ch) & 0xC0) == 0x80;
}

// The text into out; true when it fits in width as it is (nothing more to do).
static bool copy_if_fits(const char* text, int32_t size, int32_t width, char* out,
                         size_t out_size) {
  snprintf(out, out_size, "%s", text);
  return text_measure(out, size) <= width;
}

int32_t text_fit_line(const char* text, int32_t n, int32_t width, int32_t size) {
  int32_t len = n < 199 ? n : 199;
  while (len > 1 && len < n && is_continuation(text[len])) len--;
  if (n == 1) return len;
  for (;;) {
    if (text_measure_bytes(text, size_t(len), size) <= width || len == 1) break;
    int32_t cut = len - 1;
    while (cut >= 0 && !is_break(text[cut])) cut--;
    if (cut < 0) {
      cut = len - 1;
      while (cut > 1 && is_continuation(text[cut])) cut--;
    }
    if (cut < 2) {
      // One character, however wide: the lead byte and its continuation bytes.
      len = 1;
      while (len < n && is_continuation(text[len])) len++;
      break;
    }
    len = cut;
  }
  return len;
}

size_t text_fit_words(const char* text, int32_t width, int32_t size) {
  if (!text) return 0;
  size_t fits = 0;
  for (size_t end = 0;; end++) {
    if (text[end] != ' ' && text[end] != '\0') continue;
    if (end > 0 && text[end - 1] != ' ') {
      if (text_measure_bytes(text, end, size) > width) break;
      fits = end;
    }
    if (text[end] == '\0') break;
  }
  return fits;
}

// The longest start of text (in bytes, at most `length`, never inside a UTF-8 sequence) that
// fits in width followed by "...", found by halving, since each measure walks the text (a longer
// start is never narrower). With `words` set the start ends before a blank or at `length`, and 0
// when no word fits.
static size_t start_before_dots(const char* text, size_t length, int32_t size, int32_t width,
                                bool words) {
  size_t lo = 0, hi = length;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (text_measure_joined(text, mid, "...", size) <= width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  while (lo > 0 && is_continuation(text[lo])) lo--;
  if (words && lo < length && text[lo] != ' ') {
    while (lo > 0 && text[lo - 1] != ' ') lo--;
  }
  while (lo > 0 && text[lo - 1] == ' ') lo--;  // no blank before the dots
  return lo;
}

// out = the first n bytes of text and "...", cut shorter to fit out_size.
static void write_with_dots(const char* text, size_t n, char* out, size_t out_size) {
  if (n + 4 > out_size) n = out_size > 4 ? out_size - 4 : 0;
  while (n > 0 && is_continuation(text[n])) n--;
  snprintf(out, out_size, "%.*s...", int(n), text);
}

void text_cut_end(const char* text, int32_t size, int32_t width, char* out, size_t out_size) {
  if (!text) text = "";
  if (!out || out_size == 0 || copy_if_fits(text, size, width, out, out_size)) return;
  write_with_dots(text, start_before_dots(text, strlen(text), size, width, false), out, out_size);
}

void text_cut_words(const char* text, int32_t size, int32_t width, char* out, size_t out_size) {
  if (!text) text = "";
  if (!out || out_size == 0 || copy_if_fits(text, size, width, out, out_size)) return;
  const size_t n = start_before_dots(text, strlen(text), size, width, true);
  if (n == 0) {
    text_cut_end(text, size, width, out, out_size);  // not one word fits: cut inside the first
  } else {
    write_with_dots(text, n, out, out_size);
  }
}

void text_cut_more(const char* text, int32_t size, int32_t width, char* out, size_t out_size) {
  if (!text) text = "";
  if (!out || out_size == 0) return;
  size_t length = strlen(text);
  while (length > 0 && (text[length - 1] == '.' || text[length - 1] == ' ')) length--;
  size_t n = length;
  if (text_measure_joined(text, length, "...", size) > width) {
    n = start_before_dots(text, length, size, width, true);
    if (n == 0) n = start_before_dots(text, length, size, width, false);
  }
  write_with_dots(text, n, out, out_size);
}

int32_t text_wrap_lines(const char* text, int32_t size, int32_t first_width, int32_t width,
                        int32_t max_lines, char (*lines)[TEXT_LINE_CHARS]) {
  if (!text) return 0;
  int32_t count = 0;
  while (*text && count < max_lines) {
    char* line = lines[count++];
    const int32_t room = count == 1 ? first_width : width;
    if (count == max_lines || text_measure(text, size) <= room) {
      text_cut_words(text, size, room, line, TEXT_LINE_CHARS);
      break;
    }
    size_t n = text_fit_words(text, room, size);
    if (n == 0 && count == 1 && first_width < width) {
      line[0] = '\0';  // the first word waits for the wider line
      continue;
    }
    if (n == 0) n = size_t(text_fit_line(text, int32_t(strlen(text)), room, size));
    if (n >= TEXT_LINE_CHARS) n = TEXT_LINE_CHARS - 1;
    while (n > 1 && is_continuation(text[n])) n--;
    snprintf(line, TEXT_LINE_CHARS, "%.*s", int(n), text);
    text += n;
    while (*text == ' ') text++;
  }
  return count;
}

void text_cut_path(const char* path, int32_t size, int32_t width, char* out, size_t out_size) {
  if (!path) path = "";
  if (!out || out_size == 0 || copy_if_fits(path, size, width, out, out_size)) return;
  // The longest end that fits after "...", found by halving (a longer end is never narrower).
  const size_t length = strlen(path);
  size_t lo = 0, hi = length;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (text_measure_joined("...", 3, path + mid, size) <= width) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  size_t from = lo;
  while (from < length && is_continuation(path[from])) from++;
  // From a folder boundary inside that end, unless it is the path's last character.
  const char* slash = strchr(path + from, '/');
  if (slash && slash[1]) from = size_t(slash - path);
  snprintf(out, out_size, "...%s", path + from);
}
