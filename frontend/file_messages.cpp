// The file layer's words for what went wrong: the system's text for an error number, what a
// node that is not a regular file is, and the message formatter every caller's buffer goes
// through. The words are lower case so that callers can put them inside their own sentences.
#include "frontend/file_messages.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// What a node that is not a regular file is, for messages.
static const char* file_kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

void message_printf(char* msg, size_t msg_size, const char* format, ...) {
  if (!msg || msg_size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(msg, msg_size, format, args);
  va_end(args);
}

void file_error_text(int error, char* msg, size_t msg_size) {
  char text[128];
  message_printf(text, sizeof text, "%s", strerror(error));
  text[0] = (char)tolower((unsigned char)text[0]);
  message_printf(msg, msg_size, "%s", text);
}

void file_not_regular_message(char* msg, size_t msg_size, const char* path, mode_t mode) {
  message_printf(msg, msg_size, "%s is not a file (%s)", path, file_kind(mode));
}

void file_refusal_text(const char* path, int error, char* msg, size_t msg_size) {
  struct stat st;
  if (stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      file_not_regular_message(msg, msg_size, path, st.st_mode);
      return;
    }
  } else if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    message_printf(msg, msg_size, "%s is a link to a missing file", path);
    return;
  }
  file_error_text(error, msg, msg_size);
}
