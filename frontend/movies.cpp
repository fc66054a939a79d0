// Recording and playing input movies. The starting point is a state container built and parsed
// by state_container; the per-frame words are read and written here for the frame step.
#include "frontend/movies.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frontend/audio_output.h"
#include "frontend/bindings.h"
#include "frontend/byte_order.h"
#include "frontend/dir_listing.h"
#include "frontend/file_messages.h"
#include "frontend/file_read.h"
#include "frontend/frontend_state.h"
#include "frontend/messages.h"
#include "frontend/movie_end.h"
#include "frontend/new_files.h"
#include "frontend/page_stack.h"
#include "frontend/paths.h"
#include "frontend/rewind.h"
#include "frontend/state_container.h"

static const char MOVIE_MAGIC[8] = {'F', 'E', 'M', 'O', 'V', 'I', 'E', '1'};
enum { MOVIE_HEAD = 12 };  // magic and the container length

// Writes the head and the starting point and pushes them out, so that a full disk shows now
// rather than as a movie without a start. 1 when every byte reached the file.
static int movie_write_start(FILE* file, const uint8_t* container, size_t size) {
  uint8_t head[MOVIE_HEAD];
  memcpy(head, MOVIE_MAGIC, 8);
  le_put_u32(head + 8, uint32_t(size));
  return fwrite(head, 1, sizeof head, file) == sizeof head &&
         fwrite(container, 1, size, file) == size && fflush(file) == 0;
}

void movie_start_recording() {
  movie_stop_all();
  size_t size = 0;
  uint8_t* container = build_state_container(&size);
  if (!container || size > UINT32_MAX) {
    free(container);
    show_toast("Cannot start recording");
    close_menu();
    return;
  }
  char name[64] = "";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) strftime(name, sizeof name, "movie-%Y%m%d-%H%M%S.femv", &local);
  // A name already taken (two recordings in one second, the clock set back) gets the next free
  // one: an earlier movie is never replaced.
  char path[FILE_PATH_MAX];
  char placed[FILE_PATH_MAX] = "";
  char reason[FILE_MESSAGE_MAX] = "";
  FILE* file = nullptr;
  if (path_join_for_writing(path, sizeof path, fe.movies_dir, name)) {
    path_make_parent_dirs(path);  // a failure shows as the creation's own
    file = file_create_new(path, placed, reason, sizeof reason);
  } else {
    file_error_text(errno, reason, sizeof reason);
  }
  if (!file) {
    free(container);
    show_failure_toast("Cannot write ", path, reason, "");
    close_menu();
    return;
  }
  // Unbuffered: every frame's word reaches the file as it is recorded, so a crash loses none,
  // and a failed write is known at the frame it happens.
  setvbuf(file, nullptr, _IONBF, 0);
  errno = 0;
  int written = movie_write_start(file, container, size);
  if (!written) file_error_text(errno ? errno : EIO, reason, sizeof reason);
  free(container);
  if (!written) {
    fclose(file);
    remove(placed);
    show_failure_toast("Cannot write ", placed, reason, "");
    close_menu();
    return;
  }
  fe.movie_record = file;
  fe.movie_record_size = MOVIE_HEAD + size;
  snprintf(fe.movie_record_path, sizeof fe.movie_record_path, "%s", placed);
  snprintf(fe.movie_text, sizeof fe.movie_text, "REC %s", path_basename(placed));
  show_toast("Recording inputs to %s", path_basename(placed));
  close_menu();
}

// A recording's name when the one of its second was taken ("movie-YYYYmmdd-HHMMSS-N.femv", N
// from 2): its number, with the name it stands in for in plain ("movie-YYYYmmdd-HHMMSS.femv")
// into plain. 1 for any other name, which stands for itself.
static uint32_t movie_name_number(const char* name, char* plain, size_t plain_size) {
  static const char SHAPE[] = "movie-########-######";  // '#': a digit
  const size_t stem = sizeof SHAPE - 1;
  for (size_t i = 0; i < stem; i++) {
    const char c = name[i];
    if (SHAPE[i] == '#' ? !isdigit((unsigned char)c) : c != SHAPE[i]) return 1;
  }
  const char* digits = name + stem + 1;
  if (name[stem] != '-' || *digits < '1' || *digits > '9') return 1;
  uint32_t number = 0;
  const char* end = digits;
  while (isdigit((unsigned char)*end) && end - digits < 9) {
    number = number * 10 + uint32_t(*end++ - '0');
  }
  if (number < 2 || strcmp(end, ".femv") != 0) return 1;
  snprintf(plain, plain_size, "%.*s.femv", int(stem), name);
  return number;
}

// Whether movie a is named as newer than movie b: by byte order of the names, with a numbered
// name right after the one it stands in for, in the order of the numbers.
static int movie_newer(const char* a, const char* b) {
  char plain_a[32], plain_b[32];
  const uint32_t number_a = movie_name_number(a, plain_a, sizeof plain_a);
  const uint32_t number_b = movie_name_number(b, plain_b, sizeof plain_b);
  const int order = strcmp(number_a > 1 ? plain_a : a, number_b > 1 ? plain_b : b);
  return order > 0 || (order == 0 && number_a > number_b);
}

// 1 when time a is later than time b, -1 when it is earlier, 0 when they are the same.
static int movie_time_order(const struct timespec& a, const struct timespec& b) {
  if (a.tv_sec != b.tv_sec) return a.tv_sec > b.tv_sec ? 1 : -1;
  if (a.tv_nsec != b.tv_nsec) return a.tv_nsec > b.tv_nsec ? 1 : -1;
  return 0;
}

// The movie to play: of the regular files whose names end in exactly ".femv", the one written
// last, by its modification time; the names (movie_newer) decide between files of one time. The
// names alone would not do: they carry local time, which goes back at the end of summer time or
// in another time zone. 0 when there is none.
static int movie_find_latest(char* newest, size_t newest_size) {
  newest[0] = '\0';
  struct timespec newest_time = {0, 0};
  dir_entry* entries = nullptr;
  int count = list_dir(fe.movies_dir, &entries);
  for (int i = 0; i < count; i++) {
    if (entries[i].is_dir) continue;
    const char* dot = strrchr(entries[i].name, '.');
    if (!dot || strcmp(dot, ".femv") != 0) continue;
    // Only regular files: a FIFO of that name would never give its bytes.
    char path[FILE_PATH_MAX];
    struct stat st;
    if (!path_join(path, sizeof path, fe.movies_dir, entries[i].name) || stat(path, &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    const int order = newest[0] ? movie_time_order(st.st_mtim, newest_time) : 1;
    if (order > 0 || (order == 0 && movie_newer(entries[i].name, newest))) {
      snprintf(newest, newest_size, "%s", entries[i].name);
      newest_time = st.st_mtim;
    }
  }
  free(entries);
  return newest[0] != '\0';
}

int movie_parse(const uint8_t* data, uint64_t size, movie_view* view, char* msg, size_t msg_size) {
  if (!data || size < MOVIE_HEAD || memcmp(data, MOVIE_MAGIC, 8) != 0) {
    snprintf(msg, msg_size, "Movie file is not valid");
    return 0;
  }
  // 64-bit sum: a length near 2^32 must not wrap past the check.
  const uint64_t container_size = le_get_u32(data + 8);
  if (size < container_size + MOVIE_HEAD) {
    snprintf(msg, msg_size, "Movie file is truncated");
    return 0;
  }
  size_t state_length = 0;
  const uint8_t* blob = parse_state_container(data + MOVIE_HEAD, size_t(container_size), nullptr,
                                              &state_length, msg, msg_size);
  if (!blob) return -1;
  view->blob = blob;
  view->blob_size = state_length;
  view->first_word = container_size + MOVIE_HEAD;
  return 1;
}

void play_latest_movie() {
  movie_stop_all();
  char name[512];
  if (!movie_find_latest(name, sizeof name)) {
    show_toast("No recorded movies yet");
    return;
  }
  char path[FILE_PATH_MAX];
  uint64_t size = 0;
  char reason[FILE_MESSAGE_MAX] = "";
  uint8_t* data =
      path_join(path, sizeof path, fe.movies_dir, name)
          ? read_file_limited(path, MOVIE_FILE_MAX, &size, nullptr, reason, sizeof reason)
          : nullptr;
  if (!data) {
    show_toast("Cannot read %s: %s", path, reason);
    return;
  }
  char message[200] = "";
  movie_view view = {};
  const int parsed = movie_parse(data, size, &view, message, sizeof message);
  if (parsed == 0) {
    free(data);
    show_toast("%s", message);
    return;
  }
  if (parsed < 0 || !load_state_blob(view.blob, view.blob_size, message, sizeof message)) {
    free(data);
    show_error("Cannot play movie", "%s", message);
    return;
  }
  fe.movie_data = data;
  fe.movie_size = size;
  fe.movie_pos = view.first_word;
  fe.running = 1;
  ensure_rewind_ring();
  release_inputs();
  fe.release_wait = 1;  // as a state load does: a key still held when playback ends waits
  clear_audio();
  snprintf(fe.movie_text, sizeof fe.movie_text, "PLAY %s", name);
}

int movie_next_word(uint32_t* word) {
  if (!fe.movie_data) return 0;
  if (fe.movie_pos > fe.movie_size || fe.movie_size - fe.movie_pos < 4) {
    movie_stop_all();
    *word = 0;
    return 1;
  }
  *word = le_get_u32(fe.movie_data + fe.movie_pos);
  fe.movie_pos += 4;
  return 1;
}

void movie_record_word(uint32_t word) {
  if (!fe.movie_record) return;
  // A longer movie could not be played back: the recording ends where playback's bound is.
  if (fe.movie_record_size + 4 > MOVIE_FILE_MAX) {
    movie_stop_recording();
    return;
  }
  uint8_t bytes[4];
  le_put_u32(bytes, word);
  errno = 0;
  if (fwrite(bytes, 1, sizeof bytes, fe.movie_record) != sizeof bytes) {
    movie_recording_failed(errno ? errno : EIO);
    return;
  }
  fe.movie_record_size += 4;
}
