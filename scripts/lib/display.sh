# shellcheck shell=bash
# The virtual X display and the product's windows on it.
# corva_under_xvfb SCREEN SCRIPT [ARG...]: runs the bash text SCRIPT, with this library, on a
# virtual X display of size SCREEN (WxHxDEPTH); ARGs are its $1, $2, ...
corva_under_xvfb() {
  local screen=$1 script=$2
  shift 2
  xvfb-run -a -s "-screen 0 $screen" bash -c "set -euo pipefail; source $(printf %q "$CORVA_LIB"); $script" \
    corva-xvfb "$@"
}

# The product's windows on the X display, counted by the title they all carry.
corva_windows_shown() {
  xwininfo -root -tree | grep -c "QRX417K" || true
}

# corva_wait_for_windows PID COUNT SECONDS [WHAT]: waits until COUNT windows are shown while PID
# runs; fails, saying WHAT, when PID ends first or SECONDS pass.
corva_wait_for_windows() {
  local pid=$1 count=$2 seconds=$3 what=${4:-}
  local end=$((SECONDS + seconds))
  while [ "$(corva_windows_shown)" -ne "$count" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended showing $(corva_windows_shown) windows, not $count${what:+: $what}" >&2
      return 1
    fi
    if [ $SECONDS -ge $end ]; then
      echo "$(corva_windows_shown) windows shown after $seconds s, not $count${what:+: $what}" >&2
      return 1
    fi
    sleep 0.2
  done
}

# The product's windows on the X display, one line each: "WIDTHxHEIGHT+X+Y title", the size in the
# display's pixels with wine's frame.
corva_windows_geometry() {
  xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "\(.*QRX417K[^"]*\)".* \([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\) .*/\2 \1/p'
}
