// Ending an input movie: a recording is closed, a playback dropped, and the overlay text
// emptied. Whatever ends a game or leaves the movie's line of play ends the movie through here:
// the game's lifecycle, a state load, a rewind step, the Extras page and exit; and a recording
// whose file cannot be written ends here too.
#pragma once

// "Stop Recording": closes an open recording ("Recording saved"; when the close fails,
// "Recording failed: cannot close PATH (reason)"; when the file was removed meanwhile, or its
// folder with it, "Recording not saved: PATH (no longer there)") and empties the overlay text.
// The menu stays open.
void movie_stop_recording();

// Drops a playback ("Playback finished") and empties the overlay text.
void movie_stop_playback();

// Closes a recording ("Recording saved"), drops a playback ("Playback finished") and empties the
// overlay text: whatever ends a game or starts another calls it (start_game, stop_game, exit).
void movie_stop_all();

// A write into the open recording failed with `error` (an errno): the recording ends at once.
// The file keeps every whole word written before (a word written in part is cut off), is closed,
// and the toast and the log say "Recording stopped: cannot write PATH (reason)".
void movie_recording_failed(int error);
