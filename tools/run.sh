#!/usr/bin/env bash
# Sets up what is missing, builds the program, and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "jiajian: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
    exit 1
fi
bash tools/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target jiajian
exec build/dev/app/jiajian
