#!/usr/bin/env bash
# Dorvik under Xvfb, driven with the mouse and the keyboard as a user would:
# the sample opened (File > Open, filter Model), the README's step 6 (File >
# Zurezeduation, OK in the folder dialog, Yes to the frame), then File >
# Close, Discard if asked. The model folder must hold no file of the sample.
# Then File > NewModel (no "DELETE OLD MODEL"), three resistors put down with
# File > Add, Options > Index elem and File > Zurezeduation: with no
# component list of its own the new model gets no sheet (the sample's table
# is gone). Options > Component List with one entry of its resistors, and
# Zurezeduation again: the sheet's drawing (read back with plotdump) lists
# that entry and no designator of the sample.
# Usage: tests/xvfb/new_model_clean.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run or xdotool).
set -euo pipefail

. "$(dirname "$0")/xvfb_lib.sh"
xvfb_start new_model_clean "xdotool import" "$@"

build=$2
xvfb_workspace

fail() {
  echo "new_model_clean: FAILED: $*"
  import -window root "$work/failed.png" 2>/dev/null || true
  exit 1
}

FILE=20
xvfb_start_dorvik

focus_main() {
  xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
  sleep 0.3
}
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
# Options menu by the keyboard: it opens on its first item; $1 steps down.
options() {
  focus_main
  xdotool key alt+t
  sleep 0.6
  local i
  for i in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.8
}
model_files() { (cd "$start/Model" && find . -type f | sort); }
close_discarding() {
  menu $FILE 13
  # "Save changes?" when something changed: Save is the default, Discard the
  # next button.
  if box=$(xdotool search --onlyvisible --name "^Dorvik\$" 2>/dev/null | head -n1) && [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key Tab space
    gone Dorvik || fail "\"Save changes?\" stayed open"
  fi
  sleep 0.8
  if xdotool search --onlyvisible --name "^Save\$" >/dev/null 2>&1; then fail "Close offered to save instead of discarding"; fi
  [ "$(xdotool getwindowname "$main")" = Orvalen ] || fail "the document did not close: \"$(xdotool getwindowname "$main")\""
}
sheet() { # File > Zurezeduation, OK in the folder dialog
  menu $FILE 14
  answer "Current path" Return "the folder dialog"
  sleep 1
}

# The sample and its specification sheet (README step 6).
menu $FILE 2
window Open >/dev/null || fail "File > Open showed no dialog"
xdotool type --delay 20 "$start/Samples/Astable/Astable.i"
xdotool key Return
sleep 1.5
answer Dorvik Return "Regime - MODEL"
sheet
xdotool key Return # "Начертить таблицу?": Yes
sleep 1.5
for f in Spec0001.i Podspec.txt 0001.g; do
  [ -f "$start/Model/$f" ] || fail "the sample's sheet left no $f"
done

close_discarding
left=$(model_files)
[ -z "$left" ] || fail "Close left the sample's files in the model folder: $(echo $left)"

# A new model of three resistors, numbered.
menu $FILE 1
sleep 0.5
if xdotool search --onlyvisible --name "^DELETE OLD MODEL\$" >/dev/null 2>&1; then fail "NewModel asked about an old model"; fi
[ -d "$start/Model/Serv" ] || fail "File > NewModel made no model"
add_bloc 100 500
add_bloc 250 500
add_bloc 400 500
options 6 # Index elem
grep -q 'R3' "$start/Model/Serv/Prizn.dat" || fail "Index elem did not number the three resistors"

# No component list: no sheet, and a word why.
sheet
answer "Спецификация" Return "the sheet command without a component list"
[ -f "$start/Model/Spec0001.i" ] && fail "a sheet was drawn without a component list (from the sample's table?)"
[ -f "$start/Model/Podspec.txt" ] && fail "a table was made without a component list"

# Options > Component List: one entry, written with "Запись", then OK.
options 5
dlg=$(window "Перечень элементов") || fail "Options > Component List showed no dialog"
xdotool windowfocus --sync "$dlg" 2>/dev/null || true
sleep 0.3
xdotool type --delay 20 "Resistors"
xdotool key Tab
xdotool type --delay 20 "R1-R3"
xdotool key Tab
xdotool type --delay 20 "MLT 10k"
xdotool key Tab Tab # past the remark and the disabled "Предыдущий" to "Запись"
xdotool key space
sleep 0.5
xdotool key Tab space # OK
gone "Перечень элементов" || fail "the component list dialog stayed open"
grep -q 'R1-R3' "$start/Model/Podspec.blk" || fail "the component list holds no entry: $(cat "$start/Model/Podspec.blk" 2>/dev/null | head -c 200)"

sheet
xdotool key Return # "Начертить таблицу?": Yes
sleep 1.5
[ -f "$start/Model/Spec0001.i" ] || fail "the new model's sheet was not drawn"
"$start/plotdump" "$start/Model/Spec0001.i" >"$work/sheet.txt" || fail "plotdump cannot read the sheet"
grep -q 'R1\.\.\.R3' "$work/sheet.txt" || fail "the sheet does not list the new model's resistors"
for d in C1 HL1 VT1 X1 R4; do
  if grep -q "$d" "$work/sheet.txt"; then fail "the sheet lists the sample's $d"; fi
done
echo "new_model_clean: the new model's sheet lists only its own elements: passed"
