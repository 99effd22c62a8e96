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

# Toolbar and menu icons, 24x24, one per command.
tb() { draw -size 24x24 xc:none -strokewidth 1.5 "$@"; }
tb -fill '#a8c8f0' -stroke '#204080' -draw 'rectangle 1,3 16,14' -draw 'line 8,15 8,18' -draw 'line 4,18 12,18' \
   -fill '#ffffffc0' -stroke '#303030' -strokewidth 2.5 -draw 'circle 15,14 15,9' -draw 'line 18,18 22,22' "$ico/tool-quickscan.png"
tb -fill '#4080e0' -stroke '#204080' -draw 'rectangle 9,1 15,6' -draw 'rectangle 1,17 7,22' -draw 'rectangle 16,17 22,22' \
   -fill none -draw 'line 12,6 12,11' -draw 'line 4,11 19,11' -draw 'line 4,11 4,17' -draw 'line 19,11 19,17' "$ico/tool-tree.png"
tb -fill '#ffffff' -stroke '#606060' -draw 'rectangle 1,1 15,21' -stroke '#808080' -draw 'line 3,5 13,5' \
   -draw 'line 3,9 13,9' -draw 'line 3,13 10,13' -fill '#ffffffc0' -stroke '#303030' -strokewidth 2.5 \
   -draw 'circle 15,14 15,9' -draw 'line 18,18 22,22' "$ico/tool-search.png"
tb -fill '#3070d0' -stroke '#183870' -draw 'circle 12,12 12,2' -fill '#e04040' -draw 'path "M 12,12 L 12,2 A 10,10 0 0,1 22,12 Z"' \
   -fill '#40b040' -draw 'path "M 12,12 L 22,12 A 10,10 0 0,1 8,21.2 Z"' "$ico/tool-charts.png"
tb -fill '#2050a0' -stroke '#102850' -draw 'roundrectangle 2,2 21,21 2,2' -fill '#ffffff' -stroke none \
   -draw 'rectangle 6,3 17,10' -fill '#c0c0c0' -draw 'rectangle 7,14 16,21' -fill '#2050a0' -draw 'rectangle 9,15 11,20' "$ico/tool-save.png"
tb -fill '#f0c040' -stroke '#806010' -draw 'polygon 1,6 8,6 10,8 22,8 22,20 1,20' -fill none -stroke '#203080' \
   -strokewidth 2 -draw 'line 6,14 16,14' -draw 'polyline 13,11 16,14 13,17' "$ico/tool-change.png"
tb -stroke '#404040' -strokewidth 2 -draw 'line 12,5 4,18' -draw 'line 12,5 20,18' -draw 'line 4,18 20,18' \
   -fill '#40a0e0' -stroke '#204060' -strokewidth 1.5 -draw 'circle 12,5 12,1.5' -draw 'circle 4,18 4,14.5' \
   -draw 'circle 20,18 20,14.5' "$ico/tool-netconf.png"
tb -fill '#fff8d0' -stroke '#806010' -draw 'rectangle 1,5 22,19' -fill none -draw 'polyline 1,5 11.5,13 22,5' \
   -fill '#e02020' -stroke '#701010' -draw 'circle 19,5 19,1.5' "$ico/tool-trap.png"
tb -fill '#d0d0d0' -stroke '#404040' -draw 'rectangle 3,2 20,9' -draw 'rectangle 3,12 20,19' -fill '#20c020' \
   -stroke none -draw 'circle 16,5.5 16,4' -draw 'circle 16,15.5 16,14' -stroke '#404040' -draw 'line 6,5 11,5' \
   -draw 'line 6,15 11,15' -draw 'line 11,20 11,23' -draw 'line 5,23 17,23' "$ico/tool-snmp.png"
tb -fill '#ffffff' -stroke '#606060' -draw 'rectangle 2,1 19,22' -fill '#3070d0' -stroke none -draw 'rectangle 4,4 7,7' \
   -draw 'rectangle 4,10 7,13' -draw 'rectangle 4,16 7,19' -stroke '#808080' -draw 'line 9,5 17,5' \
   -draw 'line 9,11 17,11' -draw 'line 9,17 17,17' "$ico/tool-services.png"
tb -fill '#ffffff' -stroke '#606060' -draw 'polygon 3,1 15,1 20,6 20,22 3,22' -stroke none -fill '#e08020' \
   -draw 'rectangle 6,14 8,19' -fill '#3070d0' -draw 'rectangle 10,9 12,19' -fill '#40b040' -draw 'rectangle 14,12 16,19' "$ico/tool-report.png"
# The report's page, then seen through a lens, leaving as an arrow, crossed out.
page=(-fill '#ffffff' -stroke '#606060' -draw 'polygon 3,1 15,1 20,6 20,22 3,22' -stroke none
      -fill '#e08020' -draw 'rectangle 6,14 8,19' -fill '#3070d0' -draw 'rectangle 10,9 12,19')
tb "${page[@]}" -fill '#ffffffc0' -stroke '#303030' -strokewidth 2.5 -draw 'circle 14,13 14,8' \
   -draw 'line 17,17 22,22' "$ico/tool-report-view.png"
tb "${page[@]}" -fill '#20a020' -stroke '#106010' -draw 'polygon 11,13 17,13 17,9 23,16 17,23 17,19 11,19' \
   "$ico/tool-report-export.png"
tb "${page[@]}" -stroke '#d02020' -strokewidth 3 -draw 'line 9,10 21,22' -draw 'line 21,10 9,22' \
   "$ico/tool-report-delete.png"
tb -fill '#202020' -stroke '#404040' -draw 'rectangle 1,2 22,21' -stroke '#40e040' -draw 'line 4,6 14,6' \
   -draw 'line 4,10 18,10' -draw 'line 4,14 11,14' -draw 'line 4,18 16,18' "$ico/tool-log.png"
tb -fill '#505050' -stroke '#303030' -draw 'polygon 2,9 7,9 13,3 13,21 7,15 2,15' -fill none -stroke '#3070d0' \
   -strokewidth 2 -draw 'arc 11,7 19,17 -60,60' -draw 'arc 11,3 23,21 -60,60' "$ico/tool-sounds.png"
tb -fill '#3070d0' -stroke '#183870' -draw 'circle 12,12 12,1.5' -font "$font" -pointsize 15 -fill white \
   -stroke none -gravity center -annotate +0+1 'i' "$ico/tool-about.png"
tb -fill none -stroke '#c02020' -strokewidth 3 -draw 'arc 3,4 21,22 -50,230' -draw 'line 12,1 12,11' "$ico/tool-exit.png"

# The node list's icons as the 1078-byte 32-bit BMPs (on white) that MHTML exports embed (icons/ in the
# application folder).
mkdir -p "$root/assets/appfolder/icons"
for png in node-normal node-waiting node-checking node-new value-present value-none state-offline \
           state-back-online state-went-offline state-online distance-lan distance-hops os-windows \
           os-other value-checking; do
  convert "$ico/$png.png" -background white -alpha remove -alpha set -define bmp3:alpha=true -strip \
    "BMP3:$root/assets/appfolder/icons/$png.bmp"
done
