#!/usr/bin/env python3
"""Runs a command and prints what it cost: wall time, CPU time (user + system, its
children included) and page faults (minor + major), as one line of key=value pairs:

    wall_s=4.213 cpu_s=4.190 user_s=3.901 sys_s=0.289 minor_faults=7012 major_faults=0 status=0

The command's own output goes to /dev/null unless --keep-output is given. Its exit status
is this script's.

    scripts/measured_run.py [--env NAME=VALUE]... [--keep-output] -- COMMAND [ARG]...
"""
import argparse
import os
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="set this in the command's environment (repeatable)")
    parser.add_argument("--unset", action="append", default=[], metavar="NAME",
                        help="remove this from the command's environment (repeatable)")
    parser.add_argument("--keep-output", action="store_true", help="let the command's output through")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    environment = dict(os.environ)
    for name in args.unset:
        environment.pop(name, None)
    for pair in args.env:
        name, equals, value = pair.partition("=")
        if not equals or not name:
            parser.error(f"--env {pair}: expected NAME=VALUE")
        environment[name] = value

    output = None if args.keep_output else subprocess.DEVNULL
    start = time.monotonic()
    child = subprocess.Popen(command, env=environment, stdout=output, stderr=output)
    # wait4 gives the child's own resource use (its descendants' once it has waited for them).
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    print(f"wall_s={wall:.3f} cpu_s={usage.ru_utime + usage.ru_stime:.3f} user_s={usage.ru_utime:.3f} "
          f"sys_s={usage.ru_stime:.3f} minor_faults={usage.ru_minflt} major_faults={usage.ru_majflt} status={code}")
    sys.stdout.flush()
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main())
