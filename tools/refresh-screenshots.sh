#!/usr/bin/env bash
# Refreshes the pictures the repository keeps in docs/screenshots/:
#   about.png, practice.png, results.png   from the window tests (offscreen Qt)
#   desktop/{about,practice,results}.png   from the end-to-end test (the real
#                                          program under Xvfb and openbox)
# Test runs write their pictures only into the build tree; this script runs
# those tests and copies what they wrote. Nothing else writes into docs/.
#
#   bash tools/refresh-screenshots.sh              the dev build (build/dev)
#   bash tools/refresh-screenshots.sh build/mine   another build folder of the dev preset
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:-build/dev}
names=(about practice results)

bash tools/setup.sh
cmake --preset dev -B "$build"
cmake --build "$build"

windows_out=$build/screenshots
desktop_out=$build/tests/qt/e2e/screenshots
for name in "${names[@]}"; do
    rm -f "$windows_out/$name.png" "$desktop_out/$name.png"
done

ctest --test-dir "$build" --output-on-failure \
    -R '^qt\.(AboutWindowTest|PracticeWindowTest|ResultsWindowTest|e2e\.practice_round_trip)$'

mkdir -p docs/screenshots/desktop
for name in "${names[@]}"; do
    for pair in "$windows_out:docs/screenshots" "$desktop_out:docs/screenshots/desktop"; do
        from=${pair%%:*}/$name.png
        to=${pair#*:}/$name.png
        if [[ ! -s $from ]]; then
            echo "refresh-screenshots: the tests wrote no $from" >&2
            exit 1
        fi
        cp "$from" "$to"
    done
done
echo "refresh-screenshots: docs/screenshots/ refreshed; changed pictures:"
git status --short -- docs/screenshots
