#!/usr/bin/env python3
"""The build's top-level options: every combination of the handset, the tests and the
benchmarks configures and has the programs it asked for. The build lets a target link
only targets, so a part that needs a library another option left out fails at configure
time, which is what makes configuring each combination enough to find it."""

import concurrent.futures
import itertools
import os
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CMAKE = os.environ.get("DEMO3D_CMAKE", "cmake")

# Each option and a program that is there exactly when the option is on.
OPTIONS = [("DEMO3D_BUILD_HOST", "handset"), ("DEMO3D_BUILD_TESTS", "demo3d_unit_tests"),
           ("DEMO3D_BUILD_BENCH", "demo3d_frames")]


def configure(values):
    """The configure run and the build's targets for one combination of the options."""
    with tempfile.TemporaryDirectory() as build:
        # The build sets the only-targets check itself; asked for here too, the test keeps
        # its point should that setting go.
        command = [CMAKE, "-S", ROOT, "-B", build, "-G", "Unix Makefiles", "-DCMAKE_LINK_LIBRARIES_ONLY_TARGETS=ON"]
        command += ["-D%s=%s" % (option, "ON" if on else "OFF") for (option, _), on in zip(OPTIONS, values)]
        for compiler in ["CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER"]:
            if os.environ.get("DEMO3D_" + compiler):
                command.append("-D%s=%s" % (compiler, os.environ["DEMO3D_" + compiler]))
        done = subprocess.run(command, capture_output=True, text=True, timeout=300)
        targets = set()
        if done.returncode == 0:
            listed = subprocess.run([CMAKE, "--build", build, "--target", "help"], capture_output=True, text=True,
                                    timeout=60)
            targets = {line[4:].split()[0] for line in listed.stdout.splitlines() if line.startswith("... ")}
        return done, targets


class OptionCombinations(unittest.TestCase):
    def test_every_combination_configures_with_the_programs_it_asks_for(self):
        combinations = list(itertools.product([True, False], repeat=len(OPTIONS)))
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(configure, combinations))
        for values, (done, targets) in zip(combinations, results):
            named = " ".join("%s=%s" % (option, "ON" if on else "OFF") for (option, _), on in zip(OPTIONS, values))
            with self.subTest(options=named):
                errors = [line for line in done.stderr.splitlines() if line.strip()]
                self.assertEqual(done.returncode, 0, "\n".join(errors[:20]))
                for (option, program), on in zip(OPTIONS, values):
                    self.assertEqual(program in targets, on, "%s with %s" % (program, named))


if __name__ == "__main__":
    unittest.main(verbosity=2)
