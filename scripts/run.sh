#!/usr/bin/env bash
# Sets everything up, then runs the main job on the built-in sample library:
# the library is created when absent and scanned, printing the activity log and the statistics.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
sample=build/sample/Sample.photoslibrary
[ -d "$sample" ] || ./build/bin/orvane sample-library "$sample"
./build/bin/orvane scan --library "$sample" --cutoff 2100-01-01 --keep-favourites no --protect-albums none
