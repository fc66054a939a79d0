// Fitting text into a width at a size, measured with text_measure: breaking a line where it
// must end, cutting a text with "..." at its end (between characters or after a word), and
// shortening a path from its left so that its end, the file name, stays. Cuts fall between
// characters, never inside a UTF-8 sequence. Drawing the result is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>

enum { TEXT_LINE_CHARS = 256 };  // bytes of one wrapped line, its terminator included

// How many of the first n bytes of text fit in width at size: the line is cut before the last
// blank, '/' or '\' that leaves it narrow enough, else between characters; at least one
// character, however wide. At most 199 bytes are taken.
int32_t text_fit_line(const char* text, int32_t n, int32_t width, int32_t size);

// How many bytes of text make the longest start of whole words (up to a blank, or all of it)
// that fits in width at size; 0 when not even the first word fits.
size_t text_fit_words(const char* text, int32_t width, int32_t size);

// Text on at most max_lines lines, broken after whole words: the first no wider than
// first_width, the others no wider than width; the last cut after a word with "..." when the
// rest does not fit. A first word too wide for a narrower first line leaves that line empty and
// begins on the second; a word too wide for a whole line is broken inside it. Gives the number
// of lines, empty ones included (0 for empty text).
int32_t text_wrap_lines(const char* text, int32_t size, int32_t first_width, int32_t width,
                        int32_t max_lines, char (*lines)[TEXT_LINE_CHARS]);

// The text into out (out_size bytes, always terminated): whole when it fits in width, else as
// many of its characters as fit followed by "...", or "..." alone when no character does.
void text_cut_end(const char* text, int32_t size, int32_t width, char* out, size_t out_size);

// The same, but the text is cut after a whole word (before a blank) where one fits with "...";
// only a first word too long for the width is cut between characters.
void text_cut_words(const char* text, int32_t size, int32_t width, char* out, size_t out_size);

// The text followed by "..." into out, saying that more follows it: whole before the dots
// where they fit in width together, else cut after a word (inside the first word when not even
// that fits); a full stop at its end gives way to the dots.
void text_cut_more(const char* text, int32_t size, int32_t width, char* out, size_t out_size);

// The path into out: whole when it fits in width, else "..." and the longest end of it that
// fits, begun at a folder boundary ('/') where that end holds one, so that the file name stays
// whole whenever it fits at all.
void text_cut_path(const char* path, int32_t size, int32_t width, char* out, size_t out_size);
