#!/usr/bin/env python3
"""Serves the browser build (build/web/) on this machine and prints its address.

Every answer carries the headers that make the page cross-origin isolated
(Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy), which browsers require
before a page may share memory between threads, and .wasm is served with its own type
so that the browser compiles it while it downloads.

Usage: serve-web.py [--dir DIR] [--port N] [--bind ADDRESS] [--quiet]
Port 0 takes any free port.
"""
import argparse
import functools
import http.server
import os
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".json": "application/json",
        ".mp3": "audio/mpeg",
        ".x": "text/plain",
    }
    quiet = False

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the show's page with cross-origin isolation.")
    parser.add_argument("--dir", default=os.path.join(os.path.dirname(__file__), "..", "build", "web"))
    parser.add_argument("--port", type=int, default=8035)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    options = parser.parse_args()

    folder = os.path.abspath(options.dir)
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print(f"serve-web: no page in {folder}; build it with `make web`", file=sys.stderr)
        return 1
    IsolatedHandler.quiet = options.quiet
    handler = functools.partial(IsolatedHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer((options.bind, options.port), handler)
    except OSError as error:
        print(f"serve-web: cannot listen on {options.bind}:{options.port}: {error.strerror}", file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    print(f"Serving {folder} at http://{host}:{port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
