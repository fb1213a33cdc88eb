#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing,
# as root or through sudo, then (for the browser face) the npm packages of
# the Firefox tests into build/node/firefox. What is already installed is
# skipped, so a second run takes no time.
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
with_web=false
[[ $chosen == *" web "* ]] && with_web=true

node_packages() {
    local from="$here/../tests/web/firefox" into="$here/../build/node/firefox"
    if cmp -s "$from/package-lock.json" "$into/installed.json" && [[ -d $into/node_modules/puppeteer-core ]]; then
        return 0
    fi
    if ! command -v npm >/dev/null 2>&1; then
        echo "setup: cannot install the Firefox tests' npm packages: npm not found (apt-get install npm)" >&2
        exit 1
    fi
    echo "setup: installing the npm packages of tests/web/firefox into build/node/firefox"
    rm -f "$into/installed.json"
    mkdir -p "$into"
    cp "$from/package.json" "$from/package-lock.json" "$into/"
    (cd "$into" && PUPPETEER_SKIP_DOWNLOAD=1 npm_config_cache="$into/../npm-cache" npm_config_update_notifier=false \
        npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$from/package-lock.json" "$into/installed.json"
}

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
# npm comes with NodeSource's nodejs; Debian's nodejs needs Debian's npm.
if $with_web && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
((${#missing[@]} == 0)) && { $with_web && node_packages; exit 0; }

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
if $with_web; then node_packages; fi
