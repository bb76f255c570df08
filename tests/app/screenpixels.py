#!/usr/bin/env python3
"""Finds things on a screenshot by their colour, for the window tests.

    screenpixels.py SHOT.png token [XMIN]   centre of the first token painted in the configuration
                                            name colour (magenta), topmost first, right of XMIN
    screenpixels.py SHOT.png frame RRGGBB [X0 Y0 X1 Y1]
                                            centre of the box around every pixel of that exact colour
                                            (inside the given rectangle)

Prints "X Y LEFT TOP RIGHT BOTTOM", or nothing and exit code 1 when there is no such pixel.
"""
import subprocess
import sys


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return width, height, data


def pixels(width, height, data, wanted, xmin=0, area=None):
    x0, y0, x1, y1 = area if area else (xmin, 0, width - 1, height - 1)
    for y in range(max(0, y0), min(height, y1 + 1)):
        row = y * width * 3
        for x in range(max(0, x0), min(width, x1 + 1)):
            i = row + x * 3
            if wanted(data[i], data[i + 1], data[i + 2]):
                yield x, y


def report(box):
    left, top, right, bottom = box
    print((left + right) // 2, (top + bottom) // 2, left, top, right, bottom)


def main():
    path, mode = sys.argv[1], sys.argv[2]
    width, height, data = load(path)
    if mode == "token":
        xmin = int(sys.argv[3]) if len(sys.argv) > 3 else 0
        magenta = lambda r, g, b: r > 170 and b > 170 and g < 100
        first = next(pixels(width, height, data, magenta, xmin), None)
        if first is None:
            return 1
        # The glyphs of one name on its line: magenta pixels within a line height below the first
        # one, joined while the gaps between them stay narrower than a blank.
        band = [(x, y) for y in range(first[1], min(height, first[1] + 14))
                for x in range(xmin, width) if magenta(*data[(y * width + x) * 3:(y * width + x) * 3 + 3])]
        xs = sorted({x for x, _ in band})
        left = right = min(xs, key=lambda x: abs(x - first[0]))
        for x in xs:
            if left - 6 <= x < left:
                left = x
        while True:
            nxt = [x for x in xs if right < x <= right + 6]
            if not nxt:
                break
            right = max(nxt)
        while True:
            prv = [x for x in xs if left - 6 <= x < left]
            if not prv:
                break
            left = min(prv)
        ys = [y for x, y in band if left <= x <= right]
        report((left, min(ys), right, max(ys)))
        return 0
    if mode == "frame":
        colour = tuple(int(sys.argv[3][i:i + 2], 16) for i in (0, 2, 4))
        area = tuple(int(v) for v in sys.argv[4:8]) if len(sys.argv) >= 8 else None
        found = list(pixels(width, height, data, lambda r, g, b: (r, g, b) == colour, area=area))
        if not found:
            return 1
        xs = [x for x, _ in found]
        ys = [y for _, y in found]
        report((min(xs), min(ys), max(xs), max(ys)))
        return 0
    print("unknown mode", mode, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
