#!/usr/bin/env python3
"""The contrast of text on a screenshot of a tooltip: contrast.py FILE.ppm [MINIMUM].

Reads a binary PPM (P6), takes the commonest colour inside its border as the background and, of
the colours that cover at least 20 pixels (so that no stray anti-aliased pixel counts), the one
that stands out most as the text's; prints both and their WCAG 2 contrast ratio. Exits 1 when
the ratio is below MINIMUM (default 4.5)."""
import sys
from collections import Counter


def read_ppm(path):
    data = open(path, "rb").read()
    fields, i = [], 0
    while len(fields) < 4:
        while data[i : i + 1].isspace():
            i += 1
        if data[i : i + 1] == b"#":
            while data[i : i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j : j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("%s: not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[i + 1 :]
    return width, height, [tuple(pixels[k : k + 3]) for k in range(0, width * height * 3, 3)]


def luminance(colour):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def main():
    path = sys.argv[1]
    minimum = float(sys.argv[2]) if len(sys.argv) > 2 else 4.5
    width, height, pixels = read_ppm(path)
    inside = [pixels[y * width + x] for y in range(3, height - 3) for x in range(3, width - 3)]
    counts = Counter(inside)
    background = counts.most_common(1)[0][0]
    candidates = [c for c, n in counts.items() if n >= 20 and c != background]
    if not candidates:
        sys.exit("%s: no text on the picture" % path)
    text = max(candidates, key=lambda c: contrast(c, background))
    ratio = contrast(text, background)
    print("%dx%d px, background #%02X%02X%02X, text #%02X%02X%02X: contrast %.2f:1"
          % (width, height, *background, *text, ratio))
    return 0 if ratio >= minimum else 1


if __name__ == "__main__":
    sys.exit(main())
