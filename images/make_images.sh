#!/usr/bin/env bash
# Draws the four pictures the window reads from this folder: the sign-in
# button, the two agent portraits and the orb portrait. Needs ImageMagick.
# Usage: images/make_images.sh   (writes next to this script)
set -euo pipefail
cd "$(dirname "$0")"
IM=convert
command -v magick >/dev/null && IM="magick"
FONT=DejaVu-Sans-Bold

# Sign-in button: white pill with a four-colour "G" ring and the label.
$IM -size 204x38 xc:none \
  -fill '#ffffff' -stroke '#747775' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 203.5,37.5 18,18' \
  -stroke none -fill none -strokewidth 4 \
  -stroke '#4285f4' -draw 'arc 11,9 31,29 -40,20' \
  -stroke '#34a853' -draw 'arc 11,9 31,29 20,130' \
  -stroke '#fbbc05' -draw 'arc 11,9 31,29 130,200' \
  -stroke '#ea4335' -draw 'arc 11,9 31,29 200,320' \
  -stroke '#4285f4' -strokewidth 4 -draw 'line 21,19 31,19' \
  -stroke none -fill '#1f1f1f' -font "$FONT" -pointsize 11 -annotate +40+24 'Continuer avec Google' \
  google_signin_official.png

# An agent portrait: a dark disc with a coloured glow and a symbol drawn on it.
portrait() {  # file colour1 colour2 draw-commands...
  local out=$1 c1=$2 c2=$3; shift 3
  $IM -size 256x256 radial-gradient:"$c1"-"$c2" \
    \( -size 256x256 xc:black -fill white -draw 'circle 128,128 128,4' \) \
    -alpha off -compose CopyOpacity -composite \
    -fill none -stroke '#16d9ff' -strokewidth 6 -draw 'circle 128,128 128,10' \
    "$@" "$out"
}

# Sefa (video): a film frame with a play triangle.
portrait sefa.png '#7d5cff' '#150a33' \
  -stroke '#ffffff' -strokewidth 8 -fill none -draw 'roundrectangle 56,76 200,180 14,14' \
  -stroke none -fill '#ffffff' -draw 'polygon 108,100 108,156 156,128' \
  -fill '#e0a400' -draw 'rectangle 64,64 84,72' -draw 'rectangle 100,64 120,72' \
  -draw 'rectangle 136,64 156,72' -draw 'rectangle 172,64 192,72'

# Dravo (code): angle brackets around a slash.
portrait dravo.png '#0fa3a3' '#04202a' \
  -stroke '#ffffff' -strokewidth 14 -fill none -draw "stroke-linecap round" -draw "stroke-linejoin round" \
  -draw 'polyline 96,84 56,128 96,172' -draw 'polyline 160,84 200,128 160,172' \
  -stroke '#f7c95c' -draw 'line 142,72 114,184'

# Orb portrait: a glowing blue sphere with the lightning glyph in gold.
$IM -size 512x512 radial-gradient:'#2ab3ff'-'#030a18' \
  \( -size 512x512 xc:black -fill white -draw 'circle 256,256 256,6' -blur 0x2 \) \
  -alpha off -compose CopyOpacity -composite -compose over \
  -fill none -stroke '#16d9ff' -strokewidth 10 -draw 'circle 256,256 256,22' \
  -stroke '#6556d8' -strokewidth 4 -draw 'circle 256,256 256,46' \
  -stroke '#ffe08a' -strokewidth 6 -draw "stroke-linejoin round" -fill '#f7c95c' \
  -draw 'polygon 290,90 170,282 248,282 214,422 346,214 266,214 310,90' \
  neria-original.png

# Drawn large for clean edges, stored near the size they are shown at (the
# window still scales them exactly), as 8-bit RGBA to keep them small.
$IM sefa.png -resize 104x104 -depth 8 PNG32:sefa.png
$IM dravo.png -resize 104x104 -depth 8 PNG32:dravo.png
$IM neria-original.png -resize 256x256 -depth 8 PNG32:neria-original.png
$IM google_signin_official.png -depth 8 PNG32:google_signin_official.png
echo "images: google_signin_official.png sefa.png dravo.png neria-original.png"
