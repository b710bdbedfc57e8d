#!/usr/bin/env python3
"""Turns what the link wrote (index.js, index.wasm, index.data) into the site.

Usage: web/finish-site.py LINK_DIR SITE_DIR

The game's files get names that carry a hash of their content, so a browser may keep them for
good and a page of one build never loads another build's files; the page (from web/shell.html),
the service worker (web/sw.js) and the manifest name them and are checked again on every load.
Beside each text or binary file goes a gzip copy and, where Debian's brotli is installed, a
brotli one, for web/serve.py (or any server that serves precompressed files).

The same sources give the same bytes in any folder: the link's absolute paths and its random
package id are replaced, and the compressed copies carry no time or name.
"""
import gzip
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Copied as they are, beside the game's files.
STATIC = {"manifest.webmanifest": "manifest.webmanifest", "icons/icon-192.png": "icon-192.png",
          "icons/icon-512.png": "icon-512.png", "icons/icon-maskable-512.png": "icon-maskable-512.png",
          "../packaging/brickwell.svg": "icon.svg"}
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".svg")


def fail(text):
    sys.exit(f"finish-site: {text}")


def digest(data, n=12):
    return hashlib.sha256(data).hexdigest()[:n]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def fix_loader(js, link_dir, data):
    """The link's script names the data file by its absolute path and gives the package a random
    id (used only by a cache this page does not use): both become fixed."""
    text = js.decode("utf-8")
    prefix = os.path.abspath(link_dir) + "/"
    text = text.replace(prefix, "")
    h = hashlib.sha256(data).hexdigest()
    fixed_id = f"{h[0:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:32]}"
    text, n = re.subn(r'"package_uuid":\s*"[0-9a-fA-F-]{36}"', f'"package_uuid":"{fixed_id}"', text)
    if n != 1:
        fail("the loader's package id was not where it was expected")
    for path in {ROOT, os.path.abspath(link_dir), os.path.expanduser("~")}:
        if path and path != "/" and path in text:
            fail(f"the script still names {path}")
    return text.encode("utf-8")


def brotli_tool():
    return shutil.which("brotli")


def compress(path, brotli):
    data = read(path)
    out = io.BytesIO()
    # No name and no time in the header: the same bytes at every build.
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as z:
        z.write(data)
    write(path + ".gz", out.getvalue())
    if brotli:
        subprocess.run([brotli, "--quality=11", "--force", "--no-copy-stat", "--output=" + path + ".br", path],
                       check=True)


def main():
    if len(sys.argv) != 3:
        fail("usage: finish-site.py LINK_DIR SITE_DIR")
    link_dir, site = sys.argv[1], sys.argv[2]
    parts = {}
    for kind in ("js", "wasm", "data"):
        path = os.path.join(link_dir, "index." + kind)
        if not os.path.isfile(path):
            fail(f"the link made no {path}")
        parts[kind] = read(path)
    parts["js"] = fix_loader(parts["js"], link_dir, parts["data"])

    names = {kind: f"brickwell.{digest(body)}.{kind}" for kind, body in parts.items()}
    build = digest("".join(sorted(names.values())).encode() + read(os.path.join(HERE, "shell.html"))
                   + read(os.path.join(HERE, "sw.js")), 16)
    files = {kind: {"url": names[kind], "size": len(parts[kind])} for kind in parts}
    # The page maps the names the script asks for to the hashed ones.
    files["js"]["as"] = "index.js"
    files["wasm"]["as"] = "index.wasm"
    files["data"]["as"] = "index.data"

    # A fresh folder: no file of an earlier build stays behind.
    if os.path.isdir(site):
        for entry in os.listdir(site):
            full = os.path.join(site, entry)
            if os.path.isdir(full) and not os.path.islink(full):
                shutil.rmtree(full)
            else:
                os.unlink(full)
    os.makedirs(site, exist_ok=True)
    for kind, body in parts.items():
        write(os.path.join(site, names[kind]), body)
    for source, target in STATIC.items():
        shutil.copyfile(os.path.join(HERE, source), os.path.join(site, target))

    shell = read(os.path.join(HERE, "shell.html")).decode("utf-8")
    preload = "\n".join([
        f'<link rel="preload" href="{names["wasm"]}" as="fetch" type="application/wasm" crossorigin>',
        f'<link rel="preload" href="{names["data"]}" as="fetch" crossorigin>',
        f'<link rel="preload" href="{names["js"]}" as="script">'])
    for marker, value in (("<!--brickwell:preload-->", preload),
                          ("/*brickwell:files*/null", json.dumps(files, sort_keys=True)),
                          ("/*brickwell:build*/null", json.dumps(build))):
        if marker not in shell:
            fail(f"web/shell.html has no {marker}")
        shell = shell.replace(marker, value)
    write(os.path.join(site, "index.html"), shell.encode("utf-8"))

    worker = read(os.path.join(HERE, "sw.js")).decode("utf-8")
    cached = ["./", "index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
              "icon-maskable-512.png"] + [names[k] for k in ("js", "wasm", "data")]
    for marker, value in (("/*brickwell:build*/null", json.dumps(build)),
                          ("/*brickwell:files*/null", json.dumps(cached))):
        if marker not in worker:
            fail(f"web/sw.js has no {marker}")
        worker = worker.replace(marker, value)
    write(os.path.join(site, "sw.js"), worker.encode("utf-8"))

    brotli = brotli_tool()
    if not brotli:
        print("finish-site: no brotli (Debian's brotli package): the site has gzip copies only")
    for entry in sorted(os.listdir(site)):
        if entry.endswith(COMPRESSED):
            compress(os.path.join(site, entry), brotli)


if __name__ == "__main__":
    main()
