#!/usr/bin/env bash
# Writes core/base/CaseFoldTable.h, the simple case folding of Unicode (the C and S mappings of
# CaseFolding.txt) as runs of code points that fold alike. Debian's unicode-data has the file.
#   scripts/make-case-fold-table.sh [CaseFolding.txt] > core/base/CaseFoldTable.h
set -euo pipefail
source_file=${1:-/usr/share/unicode/CaseFolding.txt}
awk '
function hex(s,    n, i, c) {
  n = 0
  for (i = 1; i <= length(s); ++i) {
    c = index("0123456789ABCDEF", toupper(substr(s, i, 1)))
    if (c == 0) { print "not a code point: " s > "/dev/stderr"; exit 1 }
    n = n * 16 + c - 1
  }
  return n
}
function flush() {
  if (count > 0) {
    runs[++nruns] = sprintf("    {0x%05X, %d, %d, %d},", first, count, stride, delta)
  }
}
/^# CaseFolding-/ { version = $2; sub(/^CaseFolding-/, "", version); sub(/\.txt$/, "", version) }
/^[0-9A-Fa-f]/ {
  split($0, f, /; */)
  if (f[2] != "C" && f[2] != "S") next
  code = hex(f[1]); d = hex(f[3]) - code
  # A mapping joins the run when it is the next point at the run'"'"'s stride with the same change;
  # a run of one takes the stride the second point gives it (1 or 2).
  if (count > 0 && d == delta && ((count == 1 && (code - first == 1 || code - first == 2)) ||
                                  (count > 1 && code == first + count * stride))) {
    if (count == 1) stride = code - first
    ++count
    next
  }
  flush()
  first = code; count = 1; stride = 1; delta = d
}
END {
  flush()
  if (version == "") { print "no version line" > "/dev/stderr"; exit 1 }
  print "#pragma once"
  print ""
  print "// Made by scripts/make-case-fold-table.sh from CaseFolding.txt of Unicode " version " (its C and S"
  print "// mappings); made again, not edited, for a later Unicode."
  print ""
  print "#include <array>"
  print "#include <cstdint>"
  print ""
  print "namespace corva {"
  print ""
  print "// nCount code points from nFirst on, nStride apart, each folding to itself plus nDelta; in order."
  print "struct CaseFoldRun {"
  print "    std::uint32_t nFirst;"
  print "    std::uint32_t nCount;"
  print "    std::uint32_t nStride;"
  print "    std::int32_t nDelta;"
  print "};"
  print ""
  printf "inline constexpr std::array<CaseFoldRun, %d> kCaseFoldRuns = {{\n", nruns
  for (i = 1; i <= nruns; ++i) print runs[i]
  print "}};"
  print ""
  print "}  // namespace corva"
}
' "$source_file"
