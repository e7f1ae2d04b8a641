#!/usr/bin/env python3
"""The scripts' own behaviour: the web page's server (only the page's files, a port in
use in one line, nothing said before it listens), run.sh's --web options, and the lock
that keeps two scripts/test.sh runs out of one checkout."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "scripts", "serve_page.py")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def status_of(port, path):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, b""


class PageServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        for name, text in [("index.html", "<html>page</html>"), ("demo3d.js", "js"), (".hidden", "no"),
                           ("cmake/CMakeCache.txt", "private")]:
            path = os.path.join(cls.folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)
        cls.port = free_port()
        cls.server = subprocess.Popen([sys.executable, SERVE, cls.folder, str(cls.port)], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
        cls.said = cls.server.stdout.readline()

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()
        cls.server.stderr.close()
        shutil.rmtree(cls.folder)

    def test_says_where_to_open_once_it_listens(self):
        self.assertEqual(self.said, "demo3d: open http://127.0.0.1:%d/ (options after #, e.g. "
                         "http://127.0.0.1:%d/#seed=1); Ctrl+C stops\n" % (self.port, self.port))
        # Said only once listening: a connection made right after the line is taken.
        with socket.create_connection(("127.0.0.1", self.port), timeout=5):
            pass

    def test_serves_only_the_pages_own_files(self):
        cases = [
            ("/", 200, b"<html>page</html>"),
            ("/index.html", 200, b"<html>page</html>"),
            ("/demo3d.js", 200, b"js"),
            ("/index.html?x=1#y", 200, b"<html>page</html>"),
            ("/cmake/CMakeCache.txt", 404, b""),
            ("/cmake/", 404, b""),
            ("/cmake", 404, b""),
            ("/.hidden", 404, b""),
            ("/%2e%2e/etc/passwd", 404, b""),
            ("/..%2fetc%2fpasswd", 404, b""),
            ("/missing.wasm", 404, b""),
        ]
        for path, code, body in cases:
            with self.subTest(path=path):
                self.assertEqual(status_of(self.port, path), (code, body))


class PageServerRefusals(unittest.TestCase):
    def run_server(self, port_text):
        with tempfile.TemporaryDirectory() as folder:
            return subprocess.run([sys.executable, SERVE, folder, port_text], capture_output=True, text=True,
                                  timeout=30)

    def test_a_port_in_use_is_said_in_one_line(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            done = self.run_server(str(port))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr, "demo3d: port %d is in use on 127.0.0.1; choose another with --port N\n" % port)

    def test_a_port_that_is_no_number_is_refused(self):
        for text in ["abc", "0", "65536", "-1", ""]:
            with self.subTest(port=text):
                done = self.run_server(text)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)


class RunScriptWebOptions(unittest.TestCase):
    def test_only_a_port_goes_with_web(self):
        for args, saying in [(["--web", "--frames", "9"], "--web takes only --port N"),
                             (["--web", "--port"], "--port needs a number")]:
            with self.subTest(args=args):
                done = subprocess.run([os.path.join(ROOT, "scripts", "run.sh")] + args, capture_output=True,
                                      text=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(saying, done.stderr)


def holder(lock):
    try:
        with open(lock) as text:
            return text.read().strip()
    except OSError:
        return ""


class TestScriptLock(unittest.TestCase):
    """test.sh in a checkout of its own whose setup step only waits: the second run must
    end at once with one line while the first holds the checkout."""

    def test_a_second_run_in_one_checkout_says_so_and_ends(self):
        with tempfile.TemporaryDirectory() as checkout:
            os.makedirs(os.path.join(checkout, "scripts"))
            shutil.copy(os.path.join(ROOT, "scripts", "test.sh"), os.path.join(checkout, "scripts", "test.sh"))
            setup = os.path.join(checkout, "scripts", "setup.sh")
            with open(setup, "w") as out:
                out.write("#!/bin/sh\nexec sleep 60\n")
            os.chmod(setup, 0o755)
            first = subprocess.Popen([os.path.join(checkout, "scripts", "test.sh")], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                lock = os.path.join(checkout, ".test.sh.lock")
                until = time.monotonic() + 20
                while time.monotonic() < until and not holder(lock):
                    time.sleep(0.05)
                try:
                    second = subprocess.run([os.path.join(checkout, "scripts", "test.sh")], capture_output=True,
                                            text=True, timeout=10, start_new_session=True)
                except subprocess.TimeoutExpired:
                    self.fail("the second run did not end: there is no lock")
                self.assertEqual(second.returncode, 1)
                self.assertEqual(second.stdout, "")
                self.assertEqual(second.stderr, "test.sh: another scripts/test.sh is running in this checkout "
                                 "(process %d); wait for it or stop it\n" % first.pid)
            finally:
                os.killpg(first.pid, 9)
                first.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)
