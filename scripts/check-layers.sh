#!/usr/bin/env bash
# Fails when a folder under src/ includes a folder it must not depend on. Dependencies
# point one way: platform, then the peers export, google and account (which never
# include each other), then engine, then the peers cli and ui, then app.
# Usage: check-layers.sh [source root]; prints each offending file and include.
set -uo pipefail
root="${1:-$(dirname "$0")/../src}"

# What each folder may include besides itself.
declare -A allowed=(
    [platform]=""
    [export]="platform"
    [google]="platform"
    [account]="platform"
    [engine]="platform export google account"
    [cli]="platform export google account engine"
    [ui]="platform export google account engine"
    [app]="platform export google account engine cli ui"
)

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$root/$folder" ] || continue
    while IFS=: read -r file line include; do
        target="${include#*\"}"
        target="${target%%/*}"
        [ "$target" = "$folder" ] && continue
        # Only includes of our own folders count; anything else is a library.
        [ -n "${allowed[$target]+known}" ] || continue
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "${file#"$root"/}:$line: $folder must not include $target: ${include}"
            status=1
        fi
    done < <(grep -rHn --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]*/' "$root/$folder")
done
# The osxphotos stand-in stands for an outside program: it builds on platform alone.
standin="$root/../tools/osxphotos-standin"
if [ -d "$standin" ]; then
    while IFS=: read -r file line include; do
        echo "${file#"$root"/../}:$line: the osxphotos stand-in must include platform only: ${include}"
        status=1
    done < <(grep -rHnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(export|google|account|engine|cli|ui|app)/' "$standin")
fi

[ "$status" = 0 ] && echo "Layers hold: no include points up or across."
exit "$status"
