// Closing a recording and dropping a playback.
#include "frontend/movie_end.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "frontend/file_messages.h"
#include "frontend/frontend_state.h"
#include "frontend/messages.h"

// Tells why the recording's file failed: lead, its path and the system's words for error.
static void movie_failure_toast(const char* lead, int error) {
  char reason[FILE_MESSAGE_MAX];
  file_error_text(error, reason, sizeof reason);
  show_failure_toast(lead, fe.movie_record_path, reason, "");
}

// Whether the open recording is still the file under its name. One removed meanwhile (or its
// folder with it), or put aside for another of that name, keeps nothing once it is closed.
static int movie_still_there() {
  struct stat open_file, named;
  return fstat(fileno(fe.movie_record), &open_file) == 0 &&
         stat(fe.movie_record_path, &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

// "Recording saved" only when the file is still there and the close, the last chance for a
// deferred write error to show, went well too.
static void movie_close_recording() {
  if (!fe.movie_record) return;
  const int there = movie_still_there();
  errno = 0;
  const int closed = fclose(fe.movie_record) == 0;
  const int error = errno ? errno : EIO;
  fe.movie_record = nullptr;
  if (!closed) {
    movie_failure_toast("Recording failed: cannot close ", error);
  } else if (!there) {
    show_failure_toast("Recording not saved: ", fe.movie_record_path, "no longer there", "");
  } else {
    show_toast("Recording saved");
  }
}

static void movie_drop_playback() {
  if (!fe.movie_data) return;
  free(fe.movie_data);
  fe.movie_data = nullptr;
  fe.movie_size = 0;
  fe.movie_pos = 0;
  show_toast("Playback finished");
}

// No playback runs while recording, so this is all "Stop Recording" has to end.
void movie_stop_recording() {
  movie_close_recording();
  fe.movie_text[0] = '\0';
}

void movie_stop_playback() {
  movie_drop_playback();
  fe.movie_text[0] = '\0';
}

void movie_stop_all() {
  movie_close_recording();
  movie_drop_playback();
  fe.movie_text[0] = '\0';
}

void movie_recording_failed(int error) {
  if (!fe.movie_record) return;
  // Only whole words stay: one written in part would be a frame that never was. (Should the cut
  // fail too, playback still never reads part of a word.)
  const int cut = ftruncate(fileno(fe.movie_record), off_t(fe.movie_record_size));
  (void)cut;
  fclose(fe.movie_record);
  fe.movie_record = nullptr;
  fe.movie_text[0] = '\0';
  movie_failure_toast("Recording stopped: cannot write ", error);
}
