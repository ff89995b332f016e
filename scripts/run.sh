#!/usr/bin/env bash
# Sets everything up, then runs the main job on the built-in sample library: the
# library is created when absent, scanned, exported with the osxphotos stand-in to
# build/sample/Archive (filed by year and month), and the archive history is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sample=build/sample/Sample.photoslibrary
[ -d "$sample" ] || ./build/bin/orvane sample-library "$sample"
# The real osxphotos cannot run here; the stand-in speaks its command line.
export ORVANE_OSXPHOTOS="$PWD/build/bin/osxphotos-standin"
export LC_ALL=C.UTF-8
rules=(--cutoff 2100-01-01 --keep-favourites no --protect-albums none)
./build/bin/orvane scan --library "$sample" "${rules[@]}"
echo
./build/bin/orvane export --library "$sample" --to build/sample/Archive "${rules[@]}"
echo
echo "Archive history:"
./build/bin/orvane history
echo
echo "Files on the drive: $(find build/sample/Archive -type f | wc -l) in $(find build/sample/Archive -mindepth 2 -type d | wc -l) month folders under build/sample/Archive"
