# shellcheck shell=bash
# The window's zip tried as a user would, under wine on the virtual display.
# corva_windows_trial ZIP DIR: the window's zip unpacked as a user would, into a folder of DIR whose
# name has blanks and Chinese characters, with three rows beside it; sets corva_trial_folder (the
# rows' folder) and corva_trial_app (the unpacked program's folder). Row 1 carries its header block
# again at 4096, as an R260 row 1 does. The prefix links its UI font to CJK faces, as Windows does
# for the captions it draws (wine 8 here still draws the caption's CJK characters as boxes).
corva_windows_trial() {
  local zip=$1 dir=$2
  corva_trial_folder="$dir/Corva 试用 文件夹"
  rm -rf "$dir"
  mkdir -p "$corva_trial_folder"
  unzip -q "$zip" -d "$corva_trial_folder"
  # shellcheck disable=SC2034 # the caller's
  corva_trial_app=$(find "$corva_trial_folder" -mindepth 1 -maxdepth 1 -type d)
  # A process substitution: under pipefail, yes ending on SIGPIPE would fail a pipeline.
  pattern() { head -c "$2" < <(yes "$1" | tr -d '\n'); }
  local header row
  header=$(printf '\x44\x33\x22\x11'; pattern "row 1 header " 28)
  { printf '%s' "$header"; pattern "row one " $((4096 - 32)); printf '%s' "$header"; pattern "row 1 tail " 8160; } >"$corva_trial_folder/行 1.bin"
  for row in 2 3; do pattern "row $row " $((0x300 + row)) >"$corva_trial_folder/行 $row.bin"; done
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
    /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f >/dev/null
}

# On the X display of corva_under_xvfb, in the folder of corva_windows_trial's rows:
# corva_windows_start_trial APP_DIR DESKTOP: starts APP_DIR/corva.exe with the three rows inside a
# wine desktop of size DESKTOP (WxH), so that wine draws the frame with its caption and icon, and
# waits until the window has drawn; sets corva_trial_pid.
corva_windows_start_trial() {
  wine explorer /desktop=Corva,"$2" "$1/corva.exe" "行 1.bin" "行 2.bin" "行 3.bin" &
  corva_trial_pid=$!
  corva_wait_for_windows "$corva_trial_pid" 1 60 "the window did not show"
  sleep 3
}

# corva_windows_close_trial [SHOT.png]: closes the window as a user does: Alt+F4 asks about the
# unsaved rows (drawn into SHOT.png when given), and "不保存" (the button after the default) ends it.
corva_windows_close_trial() {
  local pid=$corva_trial_pid
  xdotool key alt+F4
  corva_wait_for_windows "$pid" 2 60 "no question about the unsaved rows"
  sleep 1
  [ -z "${1:-}" ] || import -window root "$1"
  xdotool key Tab space
  for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$pid" 2>/dev/null; then echo "corva.exe did not close" >&2; return 1; fi
}
