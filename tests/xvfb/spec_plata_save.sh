#!/usr/bin/env bash
# Dorvik under Xvfb, driven with the mouse and the keyboard as a user would:
# the sample model copied into a folder of the user's and opened from there
# (File > Open, filter Model), the README's step 6 (File > Zurezeduation, OK
# in the folder dialog, Yes to the frame), then ViewScheme > Plata. The
# window must be the model's again: its caption, and a Vesksir menu that
# opens and routes. Then File > Close asks "Save changes?", and Save must
# offer the model's own file: Enter in the save dialog and Yes to its
# "Replace?" save the model there, routed, and close it; the caption is
# then the program's own name.
# Usage: tests/xvfb/spec_plata_save.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool or md5sum).
set -euo pipefail

. "$(dirname "$0")/xvfb_lib.sh"
xvfb_start spec_plata_save "xdotool import md5sum" "$@"

build=$2
xvfb_workspace

fail() {
  echo "spec_plata_save: FAILED: $*"
  import -window root "$work/failed.png" 2>/dev/null || true
  exit 1
}

# The menus by their place on the menu bar.
FILE=20 VESKSIR=300 VIEWSCHEME=456

mkdir -p "$work/user"
cp -r "$build/start/Samples/Astable" "$work/user/Astable"
own="$work/user/Astable/Astable.i"
xvfb_start_dorvik

caption() { xdotool getwindowname "$main"; }
# Answers the box or dialog of this title with these keys.
answer() {
  local box
  box=$(window "$1") || fail "no window \"$1\" ($3)"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key $2
  gone "$1" || fail "\"$1\" stayed open ($3)"
  sleep 0.5
}

# File > Open: the dialog starts on the filter Model.
menu $FILE 2
window Open >/dev/null || fail "File > Open showed no dialog"
xdotool type --delay 20 "$own"
xdotool key Return
sleep 1.5
answer Dorvik Return "Regime - MODEL"
[ "$(caption)" = "$own            MODEL" ] || fail "the model's caption after Open is \"$(caption)\""
sums_before=$(md5sum "$own" | cut -d' ' -f1)

# README step 6: File > Zurezeduation, OK in the folder dialog, Yes.
menu $FILE 14
answer "Current path" Return "the folder dialog"
sleep 1
xdotool key Return # "Начертить таблицу?": Yes
sleep 1.5
[ -f "$start/Model/Spec0001.i" ] || fail "no specification sheet was drawn (OK in the folder dialog took another folder?)"
case "$(caption)" in *Spec0001.i*) ;; *) fail "the sheet's caption is \"$(caption)\"" ;; esac

# ViewScheme > Plata: the model's window again.
menu $VIEWSCHEME 0
sleep 1
[ "$(caption)" = "$own            MODEL" ] || fail "after Plata the caption is \"$(caption)\""
# Vesksir opens and routes: direct > withoutsort.
xdotool mousemove $VESKSIR 8 click 1
sleep 0.7
xdotool key Down Down Right
sleep 0.5
xdotool key Down Down Return
sleep 3
answer Dorvik Return "the router's report"
[ -f "$start/Model/S0001.I" ] || fail "Vesksir did not route after Plata"

# Close: "Save changes?" Save; the save dialog offers the model's own file.
menu $FILE 13
answer Dorvik Return "Save changes?"
window Save >/dev/null || fail "Save showed no save dialog"
xdotool key Return
sleep 1
# The file exists: the dialog asks before replacing it.
answer Save alt+y "Replace?"
sleep 1
gone Save || fail "the save dialog stayed open: it did not offer the model's file"
[ "$(caption)" = Orvalen ] || fail "after Close the caption is \"$(caption)\""
[ -f "$work/user/Astable/S0001.I" ] || fail "the routed model was not saved into its own folder"
[ "$(md5sum "$own" | cut -d' ' -f1)" != "$sums_before" ] || fail "the model's drawing was not saved"
echo "spec_plata_save: passed"
