#!/usr/bin/env python3
"""Plots fps against bitmap size from the CSV files scripts/measure_scaling.sh writes.

    python3 scripts/plot_scaling.py OUT.png LABEL=FILE.csv [LABEL=FILE.csv ...]

Needs matplotlib (Debian: python3-matplotlib, for the system's /usr/bin/python3).
"""
import csv
import sys


def read(path):
    with open(path, newline="") as stream:
        rows = list(csv.DictReader(stream))
    return [(row["size"], int(row["width"]) * int(row["height"]), float(row["fps"])) for row in rows]


def main(argv):
    if len(argv) < 3 or any("=" not in series for series in argv[2:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("plot_scaling.py needs matplotlib (Debian: python3-matplotlib)", file=sys.stderr)
        return 1

    figure, axes = plt.subplots(figsize=(7, 4.5))
    highest = 0.0
    for series in argv[2:]:
        label, path = series.split("=", 1)
        points = read(path)
        pixels = [p for _, p, _ in points]
        fps = [f for _, _, f in points]
        highest = max([highest] + fps)
        axes.plot(pixels, fps, marker="o", label=label)
        for size, p, f in points:
            axes.annotate(f"{size}\n{f:.0f}", (p, f), textcoords="offset points", xytext=(4, 4), fontsize=8)
    axes.set_xscale("log")
    axes.margins(x=0.12)
    axes.set_ylim(0, highest * 1.18)
    axes.set_xlabel("bitmap pixels")
    axes.set_ylabel("frames per second (whole headless pipeline)")
    axes.set_title("demo3d on llvmpipe: one playlist cycle per size")
    axes.grid(True, which="both", alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(argv[1], dpi=110)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
