#!/usr/bin/env bash
# Redraws the window icon at 16, 32, 48 and 256 px and as SVG: a chip whose body holds three stacked
# file blocks. One table of shapes on a 48-unit grid feeds both the PNGs and the SVG. The small sizes
# are drawn at 192 px and scaled down, 256 px at 768, so every size has the same shapes.
# corva.ico holds the 16, 32 and 48 px images for the Windows program's icon resource.
set -euo pipefail
cd "$(dirname "$0")"

# colour, shape (rect or round), x0, y0, x1, y1
shapes="#A9B4C2 rect 1 12 7 16
#A9B4C2 rect 1 22 7 26
#A9B4C2 rect 1 32 7 36
#A9B4C2 rect 41 12 47 16
#A9B4C2 rect 41 22 47 26
#A9B4C2 rect 41 32 47 36
#23395B round 5 5 43 43
#F2A541 rect 11 11 37 18
#4CB944 rect 11 21 30 28
#3FA7D6 rect 11 31 34 38"
corner=5

draw_png() {  # scale, file
  local draw="scale $1,$1" colour shape x0 y0 x1 y1
  while read -r colour shape x0 y0 x1 y1; do
    case $shape in
      rect) draw+=" fill $colour rectangle $x0,$y0 $x1,$y1" ;;
      round) draw+=" fill $colour roundrectangle $x0,$y0 $x1,$y1 $corner,$corner" ;;
    esac
  done <<<"$shapes"
  local size=$((48 * $1))
  convert -size "${size}x${size}" xc:none -draw "$draw" -define png:exclude-chunks=date,time "$2"
}

draw_svg() {
  local colour shape x0 y0 x1 y1 rx
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
  while read -r colour shape x0 y0 x1 y1; do
    rx=""
    [ "$shape" = round ] && rx=" rx=\"$corner\""
    echo "  <rect x=\"$x0\" y=\"$y0\" width=\"$((x1 - x0))\" height=\"$((y1 - y0))\"$rx fill=\"$colour\"/>"
  done <<<"$shapes"
  echo '</svg>'
}

draw_png 4 big.png
for size in 16 32 48; do
  convert big.png -filter Lanczos -resize "${size}x${size}" -strip corva-$size.png
done
draw_png 16 big.png
convert big.png -filter Lanczos -resize 256x256 -strip corva-256.png
rm big.png
draw_svg >corva.svg
convert corva-16.png corva-32.png corva-48.png corva.ico
