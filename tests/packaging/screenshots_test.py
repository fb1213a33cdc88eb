"""The metainfo's screenshots are https addresses under the project's own
screenshot folder, and each names a PNG that the repository holds in
docs/screenshots/ (the folder those addresses serve).

Exits 77 (skipped) while the repository has no docs/screenshots/ folder.
"""

import argparse
import pathlib
import sys
import xml.etree.ElementTree as ET

SKIP = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--metainfo", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--screenshot-url", required=True)
    args = parser.parse_args()

    folder = pathlib.Path(args.source_dir) / "docs/screenshots"
    if not folder.is_dir():
        print(f"SKIP: {folder} does not exist yet; the metainfo's screenshots point into it")
        return SKIP

    base = args.screenshot_url.rstrip("/") + "/"
    images = [image.text.strip() for image in ET.parse(args.metainfo).getroot().iter("image")]
    failures = []
    if not images:
        failures.append("the metainfo has no screenshots")
    for url in images:
        if not url.startswith("https://"):
            failures.append(f"{url}: not an https address")
        if not url.startswith(base):
            failures.append(f"{url}: not under {base}")
            continue
        name = url[len(base):]
        path = folder / name
        if not path.is_file():
            failures.append(f"{url}: the repository has no docs/screenshots/{name}")
        elif path.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            failures.append(f"{url}: docs/screenshots/{name} is not a PNG")
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"{len(images)} screenshots, each in docs/screenshots/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
