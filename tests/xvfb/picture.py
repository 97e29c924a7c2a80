"""Measures screenshots for the Xvfb tests of the main window's picture.

  picture.py box IMAGE KIND X1 Y1 X2 Y2
      the bounding box "x1 y1 x2 y2" of the pixels of KIND (dark: every
      channel below 100; olive: the highlight colour 128,128,0; yellow: the
      grid's 255,255,0; ink: any channel below 200, small antialiased text
      included) inside the rectangle, or "none"
  picture.py count IMAGE KIND X1 Y1 X2 Y2
      how many pixels of KIND lie inside the rectangle
  picture.py changed IMAGE_A IMAGE_B X1 Y1 X2 Y2 [KIND]
      how many pixels inside the rectangle differ between the two pictures
      (leaving out those that are of KIND in IMAGE_B)
"""
import sys

from PIL import Image

KINDS = {
    "dark": lambda r, g, b: r < 100 and g < 100 and b < 100,
    "olive": lambda r, g, b: abs(r - 128) < 40 and abs(g - 128) < 40 and b < 60,
    "yellow": lambda r, g, b: r > 220 and g > 220 and b < 60,
    "ink": lambda r, g, b: min(r, g, b) < 200,
}


def pixels(path, x1, y1, x2, y2):
    im = Image.open(path).convert("RGB")
    px = im.load()
    w, h = im.size
    for y in range(max(y1, 0), min(y2, h - 1) + 1):
        for x in range(max(x1, 0), min(x2, w - 1) + 1):
            yield x, y, px[x, y]


def main(argv):
    cmd = argv[1]
    if cmd in ("box", "count"):
        path, kind = argv[2], KINDS[argv[3]]
        x1, y1, x2, y2 = map(int, argv[4:8])
        hits = [(x, y) for x, y, c in pixels(path, x1, y1, x2, y2) if kind(*c)]
        if cmd == "count":
            print(len(hits))
        elif not hits:
            print("none")
        else:
            xs = [p[0] for p in hits]
            ys = [p[1] for p in hits]
            print(min(xs), min(ys), max(xs), max(ys))
        return 0
    if cmd == "changed":
        a, b = argv[2], argv[3]
        x1, y1, x2, y2 = map(int, argv[4:8])
        left_out = KINDS[argv[8]] if len(argv) > 8 else (lambda r, g, b: False)
        pb = Image.open(b).convert("RGB").load()
        print(sum(1 for x, y, c in pixels(a, x1, y1, x2, y2) if pb[x, y] != c and not left_out(*pb[x, y])))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
