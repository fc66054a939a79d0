// The log line writer and the process-wide log file handle (main thread only).
#include "frontend/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "frontend/file_messages.h"
#include "frontend/file_write.h"

static FILE* log_file = nullptr;  // open log file, or null; set by log_file_open

void log_file_open(const char* path) {
  log_file_close();
  // Never through a FIFO (which would wait for a reader) or into a device.
  char reason[FILE_MESSAGE_MAX] = "";
  log_file = file_open_write(path, reason, sizeof reason);
  if (!log_file) log_printf("cannot open the log %s: %s", path, reason);
}

void log_file_close() {
  if (!log_file) return;
  fclose(log_file);
  log_file = nullptr;
}

// The text as one line into out (cut to fit): a line break, with the blanks around it, becomes
// one blank, and an empty line between two paragraphs " / "; breaks at either end go. Any other
// control character becomes '?' (a tab a blank), so that nothing in a message, a file's name
// included, starts a line of its own or steers a terminal.
static void one_line(const char* text, char* out, size_t out_size) {
  size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < out_size) out[used++] = c;
  };
  for (const char* at = text; *at;) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c != '\n' && c != '\r') {
      put(c == '\t' ? ' ' : c < 0x20 || c == 0x7f ? '?' : char(c));
      at++;
      continue;
    }
    int breaks = 0;
    for (; *at == '\n' || *at == '\r' || *at == ' ' || *at == '\t'; at++) breaks += *at == '\n';
    while (used > 0 && out[used - 1] == ' ') used--;
    if (used == 0 || !*at) continue;
    if (breaks >= 2) {
      put(' ');
      put('/');
    }
    put(' ');
  }
  out[used] = '\0';
}

void log_printf(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char message[2048];
  one_line(text, message, sizeof message);

  char stamp[16] = "";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%H:%M:%S", &local);

  // One formatted write per stream keeps each line whole.
  fprintf(stderr, "[%s] %s\n", stamp, message);
  if (log_file) {
    fprintf(log_file, "[%s] %s\n", stamp, message);
    fflush(log_file);
  }
}
