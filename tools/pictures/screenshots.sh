#!/bin/sh
# Remakes the README's pictures from the running viewer: screenshots.sh BUILD_DIR DOCS_DIR
# writes DOCS_DIR/screenshot.png (the first frame), slide.gif (one cycle of the teapot's slide,
# every fifth position) and zoom.png (five camera distances side by side, captioned).
# Needs Xvfb, the build's recording tools and ImageMagick.
set -eu
build=$(realpath "$1")
docs=$(realpath "$2")
tools=$(dirname "$(dirname "$(realpath "$0")")")
convert=/usr/bin/convert # ImageMagick's own, whatever else comes first on PATH
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
. "$tools/run/temp-folder.sh"
work=$(temp_folder screenshots)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# Each recording tool starts a viewer of its own, beside its wood.ppm, in a virtual X server of
# its own: the only window there is that viewer's, and no desktop gets in the picture.
record() {
    env -u DISPLAY "$tools/run/with-display.sh" "$@" "$build/simple-demo"
}

record "$build/screenshot" "$work/screenshot.png"
record "$build/record_slide" "$work"
record "$build/record_zoom" "$work"

# One palette for every frame and no dithering, so the unchanging board is the same in each and
# the GIF stores only what moves.
"$convert" -delay 5 -loop 0 "$work"/slide-*.png +dither +remap -layers Optimize "$work/slide.gif"

# One frame at half size over its caption: distance in bold, then what it shows.
caption() {
    "$convert" "$work/zoom-$1.png" -resize 50% \
        \( -size 250x -background white -fill black -font "$bold" -pointsize 15 \
        -gravity center caption:"d = $1" \) \
        \( -size 250x -background white -fill black -font "$font" -pointsize 12 \
        -gravity center caption:"$2" \) \
        -background white -append -bordercolor white -border 4 "$work/captioned-$1.png"
}
caption 0.6 "the origin is in front of the near plane: the board's centre is clipped away"
caption 1.0 "close up: the board fills the window"
caption 2.0 "the start, and where a right click returns"
caption 4.0 "farther back: the whole board, smaller"
caption 7.5 "the origin is beyond the far plane: only the near cylinders' tops remain"
# A palette of 256 colours keeps the strip small, as the frames have few more than that; no
# time stamps, so that a remake of the same pictures leaves the file as it was.
"$convert" "$work"/captioned-0.6.png "$work"/captioned-1.0.png "$work"/captioned-2.0.png \
    "$work"/captioned-4.0.png "$work"/captioned-7.5.png \
    -background white +append +dither -colors 256 \
    -strip -define png:exclude-chunks=date,time "PNG8:$work/zoom.png"

cp "$work/screenshot.png" "$work/slide.gif" "$work/zoom.png" "$docs/"
