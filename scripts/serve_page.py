#!/usr/bin/env python3
"""Serves the web page's own files on this machine only: the plain files at the top of
the page's folder (index.html for /), nothing below it (the build's cmake/ folder stays
private), no listings, no hidden files. Says where to open the page once it is
listening; a port in use is said in one line.

Usage: serve_page.py FOLDER PORT
"""

import errno
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".png": "image/png",
    ".tga": "application/octet-stream",
}


def page_handler(folder):
    class PageFiles(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.answer(send_body=True)

        def do_HEAD(self):
            self.answer(send_body=False)

        def answer(self, send_body):
            name = urllib.parse.urlsplit(self.path).path
            name = urllib.parse.unquote(name)[1:] or "index.html"
            path = os.path.join(folder, name)
            if "/" in name or "\0" in name or name.startswith(".") or not os.path.isfile(path):
                self.send_error(404, "Not a file of the page")
                return
            with open(path, "rb") as source:
                body = source.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if send_body:
                self.wfile.write(body)

        def log_message(self, format, *args):
            pass

    return PageFiles


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    folder, port_text = sys.argv[1], sys.argv[2]
    if not port_text.isdigit() or not 1 <= int(port_text) <= 65535:
        print("demo3d: --port %r is not a port number from 1 to 65535" % port_text, file=sys.stderr)
        return 2
    port = int(port_text)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), page_handler(folder))
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            print("demo3d: port %d is in use on 127.0.0.1; choose another with --port N" % port, file=sys.stderr)
        else:
            print("demo3d: cannot serve on 127.0.0.1:%d: %s" % (port, error.strerror), file=sys.stderr)
        return 1
    print("demo3d: open http://127.0.0.1:%d/ (options after #, e.g. http://127.0.0.1:%d/#seed=1); Ctrl+C stops"
          % (port, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
