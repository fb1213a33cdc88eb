#!/usr/bin/python3
"""Writes the folder's service worker, sw.js, from its template: the build's
name and every file of the folder with its hash, so that the worker keeps
exactly this build and a new build is a new worker.

usage: offline.py SITE TEMPLATE
"""

import base64
import hashlib
import json
import os
import sys

WORKER = "sw.js"
PLACEHOLDER = "const BUILD = null; // written by offline.py: {name, files: {path: integrity}}"


def site_files(site):
    """Every file of the folder but the worker, as paths with forward slashes, sorted."""
    found = []
    for root, _, files in os.walk(site):
        for name in files:
            path = os.path.relpath(os.path.join(root, name), site).replace(os.sep, "/")
            if path != WORKER:
                found.append(path)
    return sorted(found)


def build(site):
    """The build's name and each file's integrity (sha384, as fetch checks it)."""
    files = {}
    whole = hashlib.sha256()
    for path in site_files(site):
        with open(os.path.join(site, path), "rb") as f:
            data = f.read()
        files[path] = "sha384-" + base64.b64encode(hashlib.sha384(data).digest()).decode("ascii")
        whole.update(path.encode("utf-8") + b"\0" + hashlib.sha256(data).digest())
    return {"name": whole.hexdigest()[:16], "files": files}


def write_worker(site, template):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if text.count(PLACEHOLDER) != 1:
        raise SystemExit(f"{template}: no line {PLACEHOLDER!r}")
    written = "const BUILD = " + json.dumps(build(site), indent=2, sort_keys=True) + ";"
    with open(os.path.join(site, WORKER), "w", encoding="utf-8") as out:
        out.write(text.replace(PLACEHOLDER, written))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    write_worker(sys.argv[1], sys.argv[2])
