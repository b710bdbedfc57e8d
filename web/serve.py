#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 and says which address to open.

Usage: web/serve.py [SITE_DIR]  (default build-web/; the port is $BRICKWELL_WEB_PORT or the first
free one from 8000)
"""
import functools
import http.server
import os
import sys


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript"}

    def end_headers(self):
        # A rebuilt game is picked up by a plain reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"serve: no index.html in {site}: build it with './play --web --build-only'")
    handler = functools.partial(Quiet, directory=site)
    wanted = os.environ.get("BRICKWELL_WEB_PORT")
    ports = [int(wanted)] if wanted else range(8000, 8100)
    for port in ports:
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    else:
        sys.exit(f"serve: no free port among {ports[0]}-{ports[-1]} on 127.0.0.1")
    print(f"Brickwell is at http://127.0.0.1:{port}/ - open it in a browser (Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
