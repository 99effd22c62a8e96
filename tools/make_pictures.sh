#!/usr/bin/env bash
# Draws the pictures shipped with the HTML report (assets/appfolder/Report/images) and the
# program's icons (assets/icons) with ImageMagick. The outputs are committed; run this only to
# change them: bash tools/make_pictures.sh   (needs: apt-get install imagemagick fonts-dejavu-core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
img="$root/assets/appfolder/Report/images"
ico="$root/assets/icons"
mkdir -p "$img" "$ico"
font=DejaVu-Sans-Bold

# Strip dates and other metadata so the same drawing always gives the same bytes.
draw() { convert "${@:1:$#-1}" -strip "${@: -1}"; }
dot() {  # name size fill stroke
  draw -size "$2x$2" xc:none -fill "$3" -stroke "$4" -draw "circle $(( $2 / 2 )),$(( $2 / 2 )) $(( $2 / 2 )),1" "$1"
}

# Report pictures.
draw -size 220x64 gradient:'#1f3f8f'-'#4f86d9' -font "$font" -pointsize 34 -fill white \
     -gravity center -annotate +0-4 'Vantorix' -pointsize 10 -annotate +0+22 'network monitor' \
     -quality 85 "$img/logo.jpg"
dot "$img/online.gif" 14 '#20c020' '#106010'
dot "$img/offline.gif" 14 '#e02020' '#701010'
dot "$img/on.gif" 16 '#30d030' '#106010'
dot "$img/off.gif" 16 '#d03030' '#701010'
draw -size 6x6 xc:none -fill none -stroke '#404040' -draw 'rectangle 0,0 5,5' "$img/minip.gif"
draw -size 14x14 xc:none -stroke '#108010' -strokewidth 3 -fill none \
     -draw 'polyline 2,7 5,11 12,2' "$img/thingON.gif"
draw -size 14x14 xc:none -stroke '#909090' -strokewidth 3 \
     -draw 'line 3,3 11,11' -draw 'line 11,3 3,11' "$img/thingOFF.gif"
draw -size 16x16 xc:none -fill '#f25022' -draw 'rectangle 1,1 7,7' -fill '#7fba00' \
     -draw 'rectangle 9,1 15,7' -fill '#00a4ef' -draw 'rectangle 1,9 7,15' -fill '#ffb900' \
     -draw 'rectangle 9,9 15,15' "$img/windows.gif"
draw -size 16x16 xc:none -fill '#d0d0d0' -stroke '#404040' -draw 'rectangle 1,2 14,11' \
     -fill '#404040' -draw 'rectangle 5,12 10,14' "$img/notwin.gif"
draw -size 16x16 xc:none -fill '#3070d0' -stroke '#103070' -draw 'rectangle 0,4 5,9' \
     -draw 'rectangle 10,4 15,9' -stroke '#103070' -strokewidth 2 -draw 'line 5,7 10,7' "$img/lan.gif"
draw -size 16x16 xc:none -fill '#e08020' -stroke '#804010' \
     -draw 'polygon 1,5 9,5 9,1 15,8 9,15 9,11 1,11' "$img/hop.gif"
nav() {  # name fill glyph
  draw -size 24x24 xc:none -fill "$2" -stroke '#1100ff' -draw 'roundrectangle 1,1 22,22 4,4' \
       -font "$font" -pointsize 14 -fill white -stroke none -gravity center -annotate +0+0 "$3" "$1"
}
nav "$img/home.gif" '#5060e0' 'H'
nav "$img/miniature.gif" '#40a040' 'M'
nav "$img/report.gif" '#d08020' 'R'
nav "$img/stats.gif" '#c03030' 'S'

# Program icons: the node list's icon numbers 0..14 and the application icon.
icon() { draw -size 16x16 xc:none "$@"; }
icon -fill '#4080e0' -stroke '#204080' -draw 'rectangle 2,3 13,11' -draw 'line 7,12 7,14' "$ico/node-normal.png"      # 0
icon -fill '#c0c0c0' -stroke '#606060' -draw 'rectangle 2,3 13,11' -draw 'line 7,12 7,14' "$ico/node-waiting.png"     # 1
icon -fill '#f0c020' -stroke '#806010' -draw 'rectangle 2,3 13,11' -draw 'line 7,12 7,14' "$ico/node-checking.png"    # 2
icon -fill '#40c040' -stroke '#206020' -draw 'rectangle 2,3 13,11' -draw 'line 7,12 7,14' "$ico/node-new.png"         # 3
icon -stroke '#108010' -strokewidth 3 -fill none -draw 'polyline 2,8 6,12 14,3' "$ico/value-present.png"            # 4
icon -stroke '#a0a0a0' -strokewidth 2 -draw 'line 4,8 12,8' "$ico/value-none.png"                                    # 5
dot "$ico/state-offline.png" 16 '#c02020' '#601010'                                                                  # 6
dot "$ico/state-went-offline.png" 16 '#ff8000' '#804000'                                                             # 8
dot "$ico/state-back-online.png" 16 '#80ff80' '#208020'                                                              # 7
dot "$ico/state-online.png" 16 '#20c020' '#106010'                                                                   # 9
convert "$img/lan.gif" -strip "$ico/distance-lan.png"                                                                    # 10
convert "$img/hop.gif" -strip "$ico/distance-hops.png"                                                               # 11
convert "$img/windows.gif" -strip "$ico/os-windows.png"                                                              # 12
convert "$img/notwin.gif" -strip "$ico/os-other.png"                                                                 # 13
icon -fill '#f0c020' -stroke '#806010' -draw 'circle 8,8 8,2' -stroke '#404040' -draw 'line 8,8 8,4' -draw 'line 8,8 11,9' "$ico/value-checking.png"  # 14
draw -size 64x64 xc:none -fill '#1f3f8f' -draw 'roundrectangle 2,2 61,61 10,10' -font "$font" \
     -pointsize 40 -fill white -gravity center -annotate +0+0 'V' "$ico/vantorix.png"
draw -size 64x64 xc:none -fill '#1f7f3f' -draw 'roundrectangle 2,2 61,61 10,10' -font "$font" \
     -pointsize 40 -fill white -gravity center -annotate +0+0 'H' "$ico/hostorix.png"
