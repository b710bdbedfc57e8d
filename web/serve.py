#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 and says which address to open.

Usage: web/serve.py [SITE_DIR]  (default build-web/; the port is $BRICKWELL_WEB_PORT, 0 for any
free one, or else the first free one from 8000)

Each file goes out as the build's compressed copy beside it (NAME.br, NAME.gz) when the browser
takes that encoding, with its own type, a validator (ETag) and caching that fits its name: the
files whose names carry their content's hash never change, so the browser keeps them for a year;
the page, the service worker and the manifest are checked again on every load (a 304 when they
are unchanged), so a new build is never mixed with an old one.
"""
import email.utils
import hashlib
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}
# Preferred first: brotli is the smaller where the browser takes it.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# name.0123abcd.ext: the part between the dots is the hash of the file's content.
HASHED = re.compile(r"\.[0-9a-f]{8,}\.[A-Za-z0-9]+$")
LONG_CACHE = "public, max-age=31536000, immutable"
CHECK_CACHE = "no-cache"


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 forbids one)."""
    result = set()
    star = False
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if coding == "*":
            star = q > 0
        elif q > 0:
            result.add(coding)
    if star:
        result.update(name for name, _ in ENCODINGS)
    return result


class Site:
    """The site's folder and the validators of its files, remembered by size and time."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.tags = {}

    def path(self, url_path):
        name = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0]).lstrip("/")
        if name == "":
            name = "index.html"
        full = os.path.realpath(os.path.join(self.root, name))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def tag(self, full):
        st = os.stat(full)
        key = (full, st.st_size, st.st_mtime_ns)
        if key not in self.tags:
            digest = hashlib.sha256()
            with open(full, "rb") as f:
                for block in iter(lambda: f.read(1 << 16), b""):
                    digest.update(block)
            self.tags[key] = '"' + digest.hexdigest()[:32] + '"'
        return self.tags[key], st


def make_handler(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "Brickwell"
        sys_version = ""

        def do_GET(self):
            self.respond(body=True)

        def do_HEAD(self):
            self.respond(body=False)

        def respond(self, body):
            full = site.path(self.path)
            if full is None:
                self.send_plain(404, "Not found\n", body)
                return
            ext = os.path.splitext(full)[1].lower()
            ctype = TYPES.get(ext, "application/octet-stream")
            served, coding = full, None
            takes = accepted(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                if name in takes and os.path.isfile(full + suffix):
                    served, coding = full + suffix, name
                    break
            tag, st = site.tag(served)
            compressible = any(os.path.isfile(full + suffix) for _, suffix in ENCODINGS)
            cache = LONG_CACHE if HASHED.search(os.path.basename(full)) else CHECK_CACHE
            headers = [("Content-Type", ctype), ("Cache-Control", cache), ("ETag", tag),
                       ("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True)),
                       ("X-Content-Type-Options", "nosniff")]
            if compressible:
                headers.append(("Vary", "Accept-Encoding"))
            if coding:
                headers.append(("Content-Encoding", coding))
            if self.matches(self.headers.get("If-None-Match"), tag):
                self.send_response(304)
                for k, v in headers:
                    if k not in ("Content-Type", "Content-Encoding"):
                        self.send_header(k, v)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(st.st_size))
            self.end_headers()
            if body:
                with open(served, "rb") as f:
                    while True:
                        block = f.read(1 << 16)
                        if not block:
                            break
                        self.wfile.write(block)

        @staticmethod
        def matches(header, tag):
            if not header:
                return False
            if header.strip() == "*":
                return True
            # Weak comparison, as If-None-Match asks.
            return any(t.strip().removeprefix("W/") == tag for t in header.split(","))

        def send_plain(self, code, text, body):
            data = text.encode()
            self.send_response(code)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if body:
                self.wfile.write(data)

        def log_message(self, *args):
            pass

    return Handler


def main():
    site_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    if not os.path.isfile(os.path.join(site_dir, "index.html")):
        sys.exit(f"serve: no index.html in {site_dir}: build it with './play --web --build-only'")
    handler = make_handler(Site(site_dir))
    wanted = os.environ.get("BRICKWELL_WEB_PORT")
    if wanted is not None and not wanted.isdigit():
        sys.exit(f"serve: BRICKWELL_WEB_PORT must be a port number, not '{wanted}'")
    ports = [int(wanted)] if wanted else range(8000, 8100)
    for port in ports:
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    else:
        sys.exit(f"serve: no free port among {ports[0]}-{ports[-1]} on 127.0.0.1")
    server.daemon_threads = True
    port = server.server_address[1]
    print(f"Brickwell is at http://127.0.0.1:{port}/ - open it in a browser (Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
