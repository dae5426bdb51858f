# shellcheck shell=bash
# Running Windows programs under wine.
# corva_wine [PREFIX]: the environment Windows programs run in. The prefix is PREFIX, else the
# caller's WINEPREFIX, else a fresh one that goes (with its wineserver) on exit. A prefix not yet
# set up is set up here, so that neither its cost nor wine's note about it lands on the first
# program run in it. Wine's offer to install .NET and HTML support is switched off: nothing here
# needs them, and on a virtual display it would wait for an answer.
corva_wine() {
  if [ -n "${1:-}" ]; then
    export WINEPREFIX=$1
  elif [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corva-wine.XXXXXX")
    export WINEPREFIX
    local quoted
    quoted=$(printf %q "$WINEPREFIX")
    corva_on_exit "WINEPREFIX=$quoted wineserver -k 2>/dev/null; rm -rf $quoted"
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  corva_wineserver
}

# The prefix's wineserver kept running until the script ends. Debian starts it with no persistence,
# so it quits the moment its last program does, and a program started in that moment (the next test
# while the last one ends) is refused ("wine client error: ... Connection reset by peer"). A script
# run from one that holds a server for the prefix uses that server. The first program started in it
# starts wine's own background programs, which then live as long as the server and hold whatever
# output they were given: here that is nothing, not a test's output that its runner waits to end.
corva_wineserver() {
  [ "${CORVA_WINESERVER_PREFIX:-}" != "$WINEPREFIX" ] || return 0
  wineserver -w
  wineserver -p
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
  export CORVA_WINESERVER_PREFIX=$WINEPREFIX
  corva_on_exit "WINEPREFIX=$(printf %q "$WINEPREFIX") wineserver -k 2>/dev/null"
}

# corva_wine_path [QT_PREFIX]: lets wine find the DLLs of the build's programs (Qt's, the
# compiler's runtime) where they were built, not beside the programs.
corva_wine_path() {
  local dir path=
  while read -r dir; do
    path+="${path:+;}Z:${dir//\//\\}"
  done < <(corva_windows_dll_dirs "${1:-}")
  export WINEPATH=$path
}

# corva_wine_dpi DPI: the scale Windows programs in the prefix see (96 is 100 %, 144 is 150 %), set
# where both the user's display settings and the system's font settings keep it.
corva_wine_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  done
}
