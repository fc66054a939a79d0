#!/usr/bin/env bash
# Windows that fit the screen, under the window manager on the 1920x1080 screen. --scale 8 (a
# window of 1792x2389) opens as the largest window of the picture's shape that fits, its frame
# wholly on the screen, and comes back so from full screen: Alt+Return twice, the Display page's
# Mode to Fullscreen and back, and, with the game running, F11 twice, also turned to 0 (a window
# of 2389x1792). On the Display page Window Size goes down to 3x (672x896, where the window stays)
# and up to 4x (896x1195: fitted again, moved up only as far as needed); closed through the window
# manager, settings.ini keeps the 4x the person chose, and the next start opens it fitted.
# --window 800x1280 opens fitted and wholly on the screen, its title bar visible. The window
# manager knows the least size, 320x240, and a drag of the frame's corner stops there.
# In a window of 521x695 (the default on a 1280x720 screen) and of 320x240 the Main Menu keeps
# its footer.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin

# The window with its frame, "X Y W H", and its inside's size, "WxH".
frame_geometry() {
  local info left right top bottom x y w h
  info=$(xwininfo -id "$E2E_WINDOW")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  IFS=', ' read -r left right top bottom < <(xprop -id "$E2E_WINDOW" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p')
  echo "$((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0})) ${w}x${h}"
}

# Waits (at most 10 s) until the window with its frame lies wholly on the screen, its inside has
# the shape $1:$2 (within a pixel's rounding), and, with $3 = largest, its frame takes the
# screen's whole height or width; with $3 = WxH, its inside is exactly that size.
expect_window() {
  local deadline=$((SECONDS + 10)) fx fy fw fh inside w h
  while :; do
    read -r fx fy fw fh inside < <(frame_geometry)
    w=${inside%x*}
    h=${inside#*x}
    if ((fx >= 0 && fy >= 0 && fx + fw <= 1920 && fy + fh <= 1080)) &&
      (((w * $2 - h * $1) ** 2 <= ($1 > $2 ? $1 : $2) ** 2)); then
      if [[ "$3" == largest ]]; then
        ((fw == 1920 || fh == 1080)) && return 0
      elif [[ "$inside" == "$3" ]]; then
        return 0
      fi
    fi
    ((SECONDS < deadline)) ||
      e2e_fail "the window is $inside inside a frame of ${fw}x${fh} at $fx,$fy; expected $3 of shape $1:$2, wholly on the 1920x1080 screen"
    sleep 0.1
  done
}

# Waits (at most 10 s) until the window fills the screen.
expect_fullscreen() {
  local deadline=$((SECONDS + 10)) inside
  until read -r _ _ _ _ inside < <(frame_geometry) && [[ "$inside" == 1920x1080 ]]; do
    ((SECONDS < deadline)) || e2e_fail "the window is $inside, not full screen, after 10 s"
    sleep 0.1
  done
}

# Full screen and back with the key $1 (F11 or alt+Return): the window of shape $2:$3 comes back
# as the largest that fits.
fullscreen_and_back() {
  xdotool key "$1"
  expect_fullscreen
  xdotool key "$1"
  expect_window "$2" "$3" largest
}

# Closes the window through the window manager: the program ends with 0, and settings.ini still
# keeps the 4x chosen on the Display page ($1 says what would have changed it).
close_keeping_4x() {
  e2e_mark
  xdotool key alt+F4
  e2e_wait_exit 30
  [[ "$E2E_PROGRAM_RC" == 0 ]] || e2e_fail "closing the window ended the program with $E2E_PROGRAM_RC"
  grep -qx 'window_scale = 4' "$E2E_DATA/settings.ini" ||
    e2e_fail "$1 changed the saved size: $(grep window_scale "$E2E_DATA/settings.ini")"
}

e2e_start --scale 8
expect_window 3 4 largest
fullscreen_and_back alt+Return 3 4

# The cursor starts on ROM Selection: Down to Display Settings, on its Mode row.
e2e_menu_keys Down Return
e2e_menu_keys Return
expect_fullscreen
e2e_menu_keys Return
expect_window 3 4 largest
# Down to Window Size.
e2e_menu_keys Down Left Left Left Left Left
expect_window 3 4 672x896
e2e_menu_keys Right
expect_window 3 4 largest
e2e_menu_keys Escape
close_keeping_4x "fitting the window"

e2e_start  # the saved 4x
expect_window 3 4 largest
close_keeping_4x "a start with the saved size"

e2e_start --window 800x1280
expect_window 800 1280 largest
close_keeping_4x "--window"

# The footer in the default window of a 1280x720 screen and in the smallest window, the hint of
# ROM Selection and the legend at the legible floor, with room made for them.
e2e_start --window 521x695
expect_window 521 695 521x695
e2e_expect_picture footer-521x695 10
xdotool windowsize "$E2E_WINDOW" 320 240
expect_window 4 3 320x240
e2e_expect_picture footer-320x240 10
close_keeping_4x "a small window"

# With the game running: F11 twice, turned as the game is and turned to 0.
e2e_make_romset "$HOME/roms"
e2e_start --scale 8 --no-menu
expect_window 3 4 largest
fullscreen_and_back F11 3 4

# The least size is in the window's hints, and dragging the frame's bottom right corner towards
# its top left stops at it.
xprop -id "$E2E_WINDOW" WM_NORMAL_HINTS | grep -q 'program specified minimum size: 320 by 240' ||
  e2e_fail "the window manager is not told the least size: $(xprop -id "$E2E_WINDOW" WM_NORMAL_HINTS)"
read -r fx fy fw fh _ < <(frame_geometry)
xdotool mousemove $((fx + fw - 2)) $((fy + fh - 2)) mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove $((fx + fw - 2 - step * (fw - 100) / 4)) $((fy + fh - 2 - step * (fh - 100) / 4))
  sleep 0.1
done
xdotool mouseup 1
deadline=$((SECONDS + 10))
until read -r _ _ _ _ inside < <(frame_geometry) && [[ "$inside" == 320x240 ]]; do
  ((SECONDS < deadline)) || e2e_fail "dragged towards 100x100, the window is $inside, not 320x240"
  sleep 0.1
done
xdotool key alt+F4
e2e_wait_exit 30

e2e_start --scale 8 --no-menu --rotate 0
expect_window 4 3 largest
fullscreen_and_back F11 4 3
xdotool key alt+F4
e2e_wait_exit 30
[[ "$E2E_PROGRAM_RC" == 0 ]] || e2e_fail "closing the window ended the program with $E2E_PROGRAM_RC"
