#!/usr/bin/env python3
"""Instructions a program runs, counted under qemu-user or callgrind.

    count_instructions.py [--runner R] [--frames N] -- PROGRAM ARGS...

Any "{frames}" in the arguments is replaced by N for one run and by 0 for another; the
difference over N is printed: what one frame costs, without start-up and tear-down.

qemu-user has no counting plugin in Debian, so the qemu runners log every translated
block's instructions once (in_asm) and every execution of a block (exec, with chaining
off so that none goes unlogged), and add them up. A block is named in the execution log
by its host code address, which qemu logs on the block's first execution, right after
translating it.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

RUNNERS = {
    "qemu-armv5te": ["qemu-arm", "-cpu", "arm926", "-L", "/usr/arm-linux-gnueabi"],
    "qemu-armhf": ["qemu-arm", "-L", "/usr/arm-linux-gnueabihf"],
    "callgrind": ["valgrind", "--tool=callgrind", "--quiet"],
}

TRACE = re.compile(rb"^Trace \d+: (0x[0-9a-f]+) \[[^]]*\] ?(.*)$")
INSTRUCTION = re.compile(rb"^0x[0-9a-f]+:  ")


def count_qemu(runner, command, by_symbol):
    read_end, write_end = os.pipe()
    args = RUNNERS[runner] + ["-d", "in_asm,exec,nochain", "-D", f"/proc/self/fd/{write_end}"] + command
    process = subprocess.Popen(args, pass_fds=(write_end,), stdout=subprocess.DEVNULL)
    os.close(write_end)
    sizes = {}
    block = None
    total = 0
    with os.fdopen(read_end, "rb", buffering=1 << 20) as log:
        for line in log:
            if line.startswith(b"Trace"):
                match = TRACE.match(line)
                if match is None:
                    continue
                host = match.group(1)
                if block is not None:
                    sizes[host] = block
                    block = None
                size = sizes.get(host, 0)
                total += size
                if by_symbol is not None:
                    symbol = match.group(2).strip().decode(errors="replace") or "?"
                    by_symbol[symbol] = by_symbol.get(symbol, 0) + size
            elif line.startswith(b"IN:"):
                block = 0
            elif block is not None and INSTRUCTION.match(line):
                block += 1
    if process.wait() != 0:
        sys.exit(f"{' '.join(command)} failed under {runner}")
    return total


def count_callgrind(command):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        args = RUNNERS["callgrind"] + [f"--callgrind-out-file={out}"] + command
        if subprocess.run(args, stdout=subprocess.DEVNULL).returncode != 0:
            sys.exit(f"{' '.join(command)} failed under callgrind")
        with open(out) as data:
            for line in data:
                if line.startswith("totals:") or line.startswith("summary:"):
                    return int(line.split()[1])
    sys.exit("callgrind wrote no totals")


def count(runner, command, by_symbol=None):
    return count_callgrind(command) if runner == "callgrind" else count_qemu(runner, command, by_symbol)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runner", choices=sorted(RUNNERS), default="qemu-armv5te")
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--symbols", type=int, default=0, metavar="K",
                        help="also print the K functions that run most instructions a frame (qemu only)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command or options.frames < 1:
        parser.error("a program to run and at least one frame are needed")
    symbols_with = {} if options.symbols else None
    symbols_without = {} if options.symbols else None
    with_frames = count(options.runner, [a.replace("{frames}", str(options.frames)) for a in command], symbols_with)
    without = count(options.runner, [a.replace("{frames}", "0") for a in command], symbols_without)
    print(f"{(with_frames - without) / options.frames:.0f}")
    if symbols_with is not None:
        frame = {name: (n - symbols_without.get(name, 0)) / options.frames for name, n in symbols_with.items()}
        for name, n in sorted(frame.items(), key=lambda item: -item[1])[: options.symbols]:
            print(f"  {n:10.0f}  {name}")


if __name__ == "__main__":
    main()
