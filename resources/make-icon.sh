#!/usr/bin/env bash
# Draws the saver's icon, Votescape.ico beside this script, with ImageMagick: a small map of
# states in the two parties' colours, cut to a rough outline of the country, over a dark
# tile, with the tally bar under it (the picture of the settings dialog, as an emblem).
# Sizes 16 to 256 pixels; the small ones are drawn from the large one.
#
#   resources/make-icon.sh     (needs ImageMagick's convert; the .ico is committed)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

red='#c8202c'
blue='#2a5ad0'
tile='#16213a'

# The states: rows of blocks of uneven widths, each in one party's colour, with thin gaps
# between them, more red in the middle as on the map.
widths=(30 42 26 38 34 46 28 40 32 36)
blocks=()
n=0
for row in 0 1 2 3 4; do
  y=$((36 + row * 30))
  x=$((14 - (row * 13) % 29))
  while [ $x -lt 242 ]; do
    width=${widths[$((n % ${#widths[@]}))]}
    colour=$blue
    [ $(((n * 7 + row * 3) % 5)) -lt 3 ] && colour=$red
    blocks+=(-fill "$colour" -draw "rectangle $x,$y $((x + width - 3)),$((y + 27))")
    x=$((x + width)); n=$((n + 1))
  done
done
convert -size 256x256 xc:none "${blocks[@]}" "$work/states.png"

# The outline the blocks are cut to: the lower 48 states, roughly.
convert -size 256x256 xc:black -fill white -draw "polygon \
  22,52 70,46 120,50 160,48 196,44 204,36 214,46 236,40 232,70 220,90 206,104 200,122 \
  206,150 196,170 178,156 150,160 132,178 118,164 96,160 78,168 58,150 36,140 26,110 20,80" \
  "$work/outline.png"
convert "$work/states.png" "$work/outline.png" -alpha off -compose CopyOpacity -composite "$work/map.png"

# The tile, the map on it, and the tally bar: blue on the left, red on the right.
convert -size 256x256 xc:none -fill "$tile" -draw "roundrectangle 4,4 251,251 36,36" \
  "$work/map.png" -compose Over -composite \
  -fill "$blue" -draw "rectangle 28,206 118,226" \
  -fill white -draw "rectangle 120,206 124,226" \
  -fill "$red" -draw "rectangle 126,206 228,226" \
  "$work/icon.png"

convert "$work/icon.png" -depth 8 -define icon:auto-resize=256,48,32,24,16 "$here/Votescape.ico"
