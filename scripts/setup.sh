#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev qtkeychain-qt6-dev
    qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev libsqlite3-dev libssl-dev ninja-build cmake g++ sqlite3 openssl curl
    xvfb xauth fonts-dejavu-core dbus dbus-x11 libsecret-1-0 gnome-keyring
    # What the real osxphotos beside the checkout (../shared/osxphotos-0.67.10) runs on.
    python3 python3-click python3-mako python3-more-itertools python3-packaging python3-pathvalidate
    python3-yaml python3-requests python3-rich python3-shortuuid python3-tenacity python3-toml python3-wrapt
    python3-wurlitzer python3-arpeggio python3-prompt-toolkit python3-jedi python3-dateutil python3-blessed
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j2
