#!/bin/sh
# Runs a test with its own session bus and an unlocked keyring, so the system keyring
# is really used; the test sees ORVANE_TEST_KEYRING=1.
set -e
export ORVANE_TEST_KEYRING=1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
dbus-run-session -- sh -c 'echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
