#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing,
# as root or through sudo. Packages already installed are skipped, so a second
# run takes no time.
#
#   bash tools/setup.sh                 every face's packages
#   bash tools/setup.sh web [windows]   [common] and only those faces' packages
#                                       (desktop, windows, web)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
list="$here/packages.txt"
mapfile -t faces < <(sed -n 's/^\[\([a-z]*\)\][[:space:]]*$/\1/p' "$list" | grep -vx common)
for face in "$@"; do
    if ! printf '%s\n' "${faces[@]}" | grep -qx -- "$face"; then
        echo "setup: no face \"$face\"; the faces are: ${faces[*]}" >&2
        exit 2
    fi
done
chosen=" common ${*:-${faces[*]}} "
# The lines of the chosen groups, without comments and blanks.
mapfile -t wanted < <(awk -v chosen="$chosen" '
    { sub(/#.*/, ""); gsub(/[[:space:]]/, "") }
    /^\[[a-z]+\]$/ { group = substr($0, 2, length($0) - 2); next }
    $0 != "" && index(chosen, " " group " ") { print }' "$list" | sort -u)

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: cannot install packages: apt-get not found (this set-up is for Debian 12); missing: ${missing[*]}" >&2
    exit 1
fi
if ((EUID == 0)); then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: cannot install packages: not root and sudo not found; as root run: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A desktop updating itself may hold the package manager's lock: wait for it
# (up to ten minutes) instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${lock_wait[@]}" update -q
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
