#!/usr/bin/env bash
# Paints Wallpaper/Halcor.jpg (1076 x 768): a quiet sky over soft hills, light
# enough that black and green texts stay readable. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p Wallpaper
convert -size 1076x768 gradient:'#f4f7fb'-'#c9d9e8' \
  \( -size 1076x768 xc:none -fill '#b7cfe0' -draw "ellipse 250 820 620 260 0 360" \
     -fill '#a9c6d9' -draw "ellipse 880 860 560 300 0 360" -blur 0x18 \) -composite \
  \( -size 1076x768 xc:none -fill 'rgba(255,255,255,0.55)' -draw "circle 900 130 900 200" -blur 0x40 \) -composite \
  -quality 88 -strip Wallpaper/Halcor.jpg
