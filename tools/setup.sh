#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing,
# as root or through sudo, then the npm packages of the Firefox tests into
# build/node/firefox. What is already installed is skipped, so a second run
# takes no time.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# puppeteer-core for the page's tests in Firefox, as
# tests/web/firefox/package-lock.json pins it, with npm's cache beside it in
# the build tree (CI has no home). It never downloads a browser of its own;
# PUPPETEER_SKIP_DOWNLOAD says so all the same.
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

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
# npm comes with NodeSource's nodejs; Debian's nodejs needs Debian's npm.
command -v npm >/dev/null 2>&1 || missing+=(npm)
((${#missing[@]} == 0)) && { node_packages; exit 0; }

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
node_packages
