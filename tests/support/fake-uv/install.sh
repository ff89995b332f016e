#!/bin/sh
# Stands in for the uv installer script: puts the fake uv (FAKE_UV_SOURCE) into
# UV_INSTALL_DIR, and refuses to touch shell profiles' PATH unless told not to.
set -eu
if [ "${UV_NO_MODIFY_PATH:-}" != 1 ]; then
    echo "installer would modify PATH" >&2
    exit 3
fi
cp "$FAKE_UV_SOURCE" "$UV_INSTALL_DIR/uv"
chmod +x "$UV_INSTALL_DIR/uv"
echo "uv installed to $UV_INSTALL_DIR"
