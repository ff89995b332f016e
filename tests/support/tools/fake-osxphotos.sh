#!/bin/bash
# Stands in for osxphotos in engine tests: exports every listed UUID as a small file
# under DEST/2001/January and writes a report with "uuid" and "filesize" members.
# FAKE_TOOL_SLEEP makes it linger first (to be stopped); FAKE_TOOL_LOG appends each
# run's UUIDs, one run per line; FAKE_TOOL_MISSING lists UUIDs whose original is missing;
# FAKE_TOOL_EXIT makes it fail with that status before it exports anything.
dest="$2"
report=""
uuidfile=""
uuids=()
while [ $# -gt 0 ]; do
    case "$1" in
    --report) report="$2"; shift ;;
    --uuid-from-file) uuidfile="$2"; shift ;;
    --uuid) uuids+=("$2"); shift ;;
    esac
    shift
done
[ -n "$uuidfile" ] && mapfile -t uuids < <(cat "$uuidfile"; echo)
[ -n "$FAKE_TOOL_LOG" ] && echo "${uuids[*]}" >>"$FAKE_TOOL_LOG"
[ -n "$FAKE_TOOL_SLEEP" ] && sleep "$FAKE_TOOL_SLEEP"
if [ -n "$FAKE_TOOL_EXIT" ]; then
    echo "Something went wrong and osxphotos encountered an error:" >&2
    exit "$FAKE_TOOL_EXIT"
fi
mkdir -p "$dest/2001/January"
printf '[' >"$report"
sep=""
for u in "${uuids[@]}"; do
    [ -z "$u" ] && continue
    file="$dest/2001/January/$u.jpg"
    if [[ " $FAKE_TOOL_MISSING " == *" $u "* ]]; then
        printf '%s{"filename": "%s", "exported": false, "skipped": false, "missing": true, "error": ""}' "$sep" "$file" >>"$report"
        sep=","
        continue
    fi
    if [ -f "$file" ]; then
        state='"exported": false, "skipped": true'
    else
        head -c 100 /dev/zero >"$file"
        state='"exported": true, "skipped": false'
        echo "Exported $u.jpg to $file"
    fi
    printf '%s{"uuid": "%s", "filesize": 100, "filename": "%s", %s, "error": false}' "$sep" "$u" "$file" "$state" >>"$report"
    sep=","
done
printf ']' >>"$report"
