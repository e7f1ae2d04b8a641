#!/usr/bin/env python3
"""Instructions a program runs, counted under qemu-user or callgrind.

    count_instructions.py [--runner R] [--frames N] -- PROGRAM ARGS...
    count_instructions.py --per-frame [--runner R] [--top K] [--csv FILE] -- PROGRAM ARGS...

Any "{frames}" in the arguments is replaced by N for one run and by 0 for another; the
difference over N is printed: what one frame costs, without start-up and tear-down.

--per-frame (qemu only) runs the program once and splits its count at every execution of
the function demo3d_frame_presented, which the frame driver calls at each presented
frame; lines "frame=N scene=NAME" on the program's output name the scene shown from
frame N on. It prints each scene's mean and largest frame, then the K largest frames of
the run, each with its scene and how many frames after the scene's switch it came; the
first frame, which holds the program's start-up, is left out.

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


FRAME_MARKER = b"demo3d_frame_presented"


def count_qemu(runner, command, by_symbol, frames=None, output=None):
    """The program's instruction count; with frames a list, also the count between two
    executions of FRAME_MARKER appended to it, and with output a list, its stdout lines."""
    read_end, write_end = os.pipe()
    args = RUNNERS[runner] + ["-d", "in_asm,exec,nochain", "-D", f"/proc/self/fd/{write_end}"] + command
    with tempfile.TemporaryFile() as stdout:
        process = subprocess.Popen(args, pass_fds=(write_end,), stdout=stdout if output is not None else subprocess.DEVNULL)
        os.close(write_end)
        sizes = {}
        marker_blocks = set()
        block = None
        total = 0
        frame_start = 0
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
                        if frames is not None and match.group(2).strip() == FRAME_MARKER:
                            marker_blocks.add(host)
                    size = sizes.get(host, 0)
                    total += size
                    if by_symbol is not None:
                        symbol = match.group(2).strip().decode(errors="replace") or "?"
                        by_symbol[symbol] = by_symbol.get(symbol, 0) + size
                    if frames is not None and host in marker_blocks:
                        frames.append(total - frame_start)
                        frame_start = total
                elif line.startswith(b"IN:"):
                    block = 0
                elif block is not None and INSTRUCTION.match(line):
                    block += 1
        if process.wait() != 0:
            sys.exit(f"{' '.join(command)} failed under {runner}")
        if output is not None:
            stdout.seek(0)
            output.extend(stdout.read().decode(errors="replace").splitlines())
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


def per_frame(options, command):
    frames = []
    output = []
    count_qemu(options.runner, command, None, frames, output)
    # Frame numbers count from 1 at the first presented frame.
    scene_from = []
    for line in output:
        fields = dict(item.split("=", 1) for item in line.split() if "=" in item)
        if "frame" in fields and "scene" in fields:
            scene_from.append((int(fields["frame"]), fields["scene"]))
    if len(frames) < 2:
        sys.exit("fewer than two frames were presented")

    def scene_of(number):
        name, since = "?", number
        for first, scene in scene_from:
            if first <= number:
                name, since = scene, first
        return name, number - since

    if options.csv:
        with open(options.csv, "w") as out:
            out.write("frame,scene,frames_into_scene,instructions\n")
            for number, n in enumerate(frames, start=1):
                name, into = scene_of(number)
                out.write(f"{number},{name},{into},{n}\n")
    budget = options.budget
    print(f"frames={len(frames)} (frame 1, with the start-up, left out: {frames[0]})")
    print("| scene | frames | mean | largest | its frame |")
    print("|---|---|---|---|---|")
    per_scene = {}
    for number, n in enumerate(frames[1:], start=2):
        name, _ = scene_of(number)
        per_scene.setdefault(name, []).append((n, number))
    for name, entries in per_scene.items():
        largest, at = max(entries)
        mean = sum(n for n, _ in entries) / len(entries)
        print(f"| {name} | {len(entries)} | {mean:.0f} ({100 * mean / budget:.2f} %) | "
              f"{largest} ({100 * largest / budget:.2f} %) | {at} |")
    print(f"largest frames (of {budget} a frame's budget):")
    ranked = sorted(((n, number) for number, n in enumerate(frames[1:], start=2)), reverse=True)
    for n, number in ranked[: options.top]:
        name, into = scene_of(number)
        where = "its switch" if into == 0 else f"{into} after its switch"
        print(f"  frame {number}: {n} ({100 * n / budget:.2f} %), scene {name}, {where}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runner", choices=sorted(RUNNERS), default="qemu-armv5te")
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--symbols", type=int, default=0, metavar="K",
                        help="also print the K functions that run most instructions a frame (qemu only)")
    parser.add_argument("--per-frame", action="store_true",
                        help="one run, counted frame by frame (qemu only; see above)")
    parser.add_argument("--top", type=int, default=8, metavar="K", help="with --per-frame: the K largest frames")
    parser.add_argument("--csv", metavar="FILE", help="with --per-frame: every frame's count into FILE")
    parser.add_argument("--budget", type=int, default=6_700_000,
                        help="instructions a frame may take (default 6700000: 200 MHz at 30 frames a second)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command or options.frames < 1:
        parser.error("a program to run and at least one frame are needed")
    if options.per_frame:
        if options.runner == "callgrind":
            parser.error("--per-frame counts under qemu only")
        per_frame(options, command)
        return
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
