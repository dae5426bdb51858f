# shellcheck shell=bash
# Exit traps, messages and the project's version, for every script.
# Commands run when the script exits, the last added first; one trap, so no script's cleanup
# replaces another's.
corva_exit_commands=()
corva_on_exit() {
  corva_exit_commands=("$1" "${corva_exit_commands[@]}")
  trap corva_run_exit_commands EXIT
}
corva_run_exit_commands() {
  local command
  for command in "${corva_exit_commands[@]}"; do
    eval "$command" || true
  done
}

# corva_remove_on_exit PATH: a temporary file or folder, removed when the script exits.
corva_remove_on_exit() {
  corva_on_exit "rm -rf $(printf %q "$1")"
}

corva_log() { echo "${0##*/}: $*" >&2; }

# The version in CMakeLists.txt's `project(corva VERSION x.y.z ...)`.
corva_version() {
  local version
  version=$(sed -n 's/^project(corva VERSION \([0-9.]*\).*/\1/p' "$CORVA_ROOT/CMakeLists.txt")
  [ -n "$version" ] || { corva_log "no project version in CMakeLists.txt"; return 1; }
  echo "$version"
}
