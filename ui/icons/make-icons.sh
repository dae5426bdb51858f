#!/usr/bin/env bash
# Redraws the window icon at 16, 32 and 48 px: a chip whose body holds three stacked file blocks.
# corva.ico holds the same three images for the Windows program's icon resource.
# Drawn once at 192 px on a 48-unit grid and scaled down, so every size has the same shapes.
set -euo pipefail
cd "$(dirname "$0")"
draw="scale 4,4
fill #A9B4C2 rectangle 1,12 7,16 rectangle 1,22 7,26 rectangle 1,32 7,36
rectangle 41,12 47,16 rectangle 41,22 47,26 rectangle 41,32 47,36
fill #23395B roundrectangle 5,5 43,43 5,5
fill #F2A541 rectangle 11,11 37,18
fill #4CB944 rectangle 11,21 30,28
fill #3FA7D6 rectangle 11,31 34,38"
convert -size 192x192 xc:none -draw "$draw" -define png:exclude-chunks=date,time big.png
for size in 16 32 48; do
  convert big.png -filter Lanczos -resize "${size}x${size}" -strip corva-$size.png
done
rm big.png
convert corva-16.png corva-32.png corva-48.png corva.ico
