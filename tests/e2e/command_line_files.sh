#!/usr/bin/env bash
# Files named on the command line, relative to the working folder. The first start, in a folder
# that holds roms/cobaltin.zip and a text file notes.txt, asks for --rom roms/cobaltin.zip and
# --state notes.txt: the error dialog over the Main Menu says the state was not loaded and why,
# and settings.ini keeps the archive as a whole path. The second start, from HOME, names no ROM
# and finds the archive through settings.ini; its --state notes.txt is not there, and with
# --no-menu the game runs and a toast says why.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin
e2e_make_romset "$E2E_WORK/roms"  # a folder the program does not search by itself
printf 'level 3: the boss\n' >notes.txt
e2e_start --rom roms/cobaltin.zip --state notes.txt

e2e_expect_picture state-not-loaded 30
e2e_log_has "--state notes.txt rejected: not a save state" ||
  e2e_fail "the log does not say why the state was refused"
e2e_menu_keys Return  # the dialog goes; the Main Menu stays
e2e_menu_keys Up
xdotool key Return
e2e_wait_exit 60
[[ "$E2E_PROGRAM_RC" == 0 ]] || e2e_fail "the program ended with $E2E_PROGRAM_RC"
grep -qxF "rom = $E2E_WORK/roms/cobaltin.zip" "$E2E_DATA/settings.ini" ||
  e2e_fail "settings.ini does not hold the archive's whole path: $(grep '^rom' "$E2E_DATA/settings.ini")"

cd "$HOME"
e2e_start --state notes.txt --no-menu
e2e_wait_sprite 20
e2e_log_has "ROM loaded: $E2E_WORK/roms/cobaltin.zip (fingerprint *)" ||
  e2e_fail "the archive in settings.ini was not loaded"
e2e_wait_log "Cannot load the state file notes.txt (no such file or directory)" 10
xdotool key Escape
e2e_settle pause-menu 20
e2e_menu_keys Up Return Left
xdotool key Return
e2e_wait_exit 60
[[ "$E2E_PROGRAM_RC" == 0 ]] || e2e_fail "the second run ended with $E2E_PROGRAM_RC"
