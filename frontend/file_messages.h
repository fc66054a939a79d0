// The file layer's words for what went wrong, into callers' message buffers: the system's text
// for an error number ("permission denied"), and what is in the way when a name does not hold a
// regular file ("PATH is not a file (a FIFO)", "PATH is a link to a missing file").
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "frontend/paths.h"

// Largest message the file layer writes: a path and a few words.
enum { FILE_MESSAGE_MAX = FILE_PATH_MAX + 64 };

// Formats a message into a caller's buffer, cut to fit and always terminated; a null buffer or
// a size of 0 writes nothing.
void message_printf(char* msg, size_t msg_size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The system's words for an error number, starting in lower case, into msg: "permission
// denied", "no space left on device", "file too large".
void file_error_text(int error, char* msg, size_t msg_size);

// "PATH is not a file (a FIFO)" for a node of the given mode ("a folder", "a character
// device", "a socket"...).
void file_not_regular_message(char* msg, size_t msg_size, const char* path, mode_t mode);

// Why what is under path cannot serve as a regular file, after an operation on it failed with
// `error`: "PATH is a link to a missing file", "PATH is not a file (a FIFO)", or the system's
// words for error when the name holds a regular file or nothing.
void file_refusal_text(const char* path, int error, char* msg, size_t msg_size);
