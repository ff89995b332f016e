#!/usr/bin/env bash
# Sets everything up, then runs the main job on the built-in sample library (created
# when absent) with the real osxphotos beside the checkout, or else the osxphotos
# stand-in. With a display it opens the window on that library. Without one it scans
# and exports the library to build/sample/Archive (filed by year and month), shows the
# archive history and writes pictures of the window to build/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sample=build/sample/Sample.photoslibrary
[ -d "$sample" ] || ./build/bin/orvane sample-library "$sample"
# The real osxphotos when it is beside the checkout; else the stand-in, which speaks its
# command line.
real_osxphotos="$(cd .. && pwd)/shared/osxphotos-0.67.10/osxphotos.sh"
if [ -x "$real_osxphotos" ]; then
    export ORVANE_OSXPHOTOS="$real_osxphotos"
else
    export ORVANE_OSXPHOTOS="$PWD/build/bin/osxphotos-standin"
fi
echo "Export tool: $ORVANE_OSXPHOTOS"
export LC_ALL=C.UTF-8
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export ORVANE_PHOTOS_LIBRARY="$PWD/$sample"
    exec ./build/bin/orvane
fi
rules=(--cutoff 2100-01-01 --keep-favourites no --protect-albums none)
./build/bin/orvane scan --library "$sample" "${rules[@]}"
echo
./build/bin/orvane export --library "$sample" --to build/sample/Archive "${rules[@]}"
echo
echo "Archive history:"
./build/bin/orvane history
echo
echo "Files on the drive: $(find build/sample/Archive -type f | wc -l) in $(find build/sample/Archive -mindepth 2 -type d | wc -l) month folders under build/sample/Archive"
echo
ninja -C build screenshots >/dev/null
echo "No display here, so no window: pictures of every screen are in build/screenshots/"
