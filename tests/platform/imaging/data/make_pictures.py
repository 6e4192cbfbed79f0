#!/usr/bin/python3
"""Writes the picture fixtures of the imaging tests (python3-pil):

  upright.png            64 x 32: red, green / blue, white quadrants
  exif-3.jpg, -6, -8     the same picture stored turned, with the EXIF
                         orientation that turns it back (as phones do)
  postscript.jpg         a PostScript program that never ends, named .jpg
  frames.gif, frames.tif two frames or pages: red, then blue
  truncated.jpg          a JPEG cut off before its end
Run again after changing it: python3 tests/platform/imaging/data/make_pictures.py
"""
import io
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def upright():
    img = Image.new("RGB", (64, 32), "white")
    img.paste((255, 0, 0), (0, 0, 32, 16))
    img.paste((0, 255, 0), (32, 0, 64, 16))
    img.paste((0, 0, 255), (0, 16, 32, 32))
    return img


def main():
    pic = upright()
    pic.save(os.path.join(HERE, "upright.png"))
    # The stored pixels are the upright picture turned back the other way.
    turns = {3: Image.Transpose.ROTATE_180, 6: Image.Transpose.ROTATE_90, 8: Image.Transpose.ROTATE_270}
    for orientation, turn in turns.items():
        exif = Image.Exif()
        exif[0x0112] = orientation
        pic.transpose(turn).save(os.path.join(HERE, "exif-%d.jpg" % orientation), quality=95, exif=exif.tobytes())
    with open(os.path.join(HERE, "postscript.jpg"), "wb") as f:
        f.write(b"%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n{ 1 pop } loop\nshowpage\n")
    red = Image.new("RGB", (40, 30), (255, 0, 0))
    blue = Image.new("RGB", (40, 30), (0, 0, 255))
    red.save(os.path.join(HERE, "frames.gif"), save_all=True, append_images=[blue], duration=100, loop=0)
    red.save(os.path.join(HERE, "frames.tif"), save_all=True, append_images=[blue])
    whole = io.BytesIO()
    Image.new("RGB", (64, 64), (200, 40, 40)).save(whole, "JPEG", quality=90)
    data = whole.getvalue()
    with open(os.path.join(HERE, "truncated.jpg"), "wb") as f:
        f.write(data[: len(data) * 2 // 3])


if __name__ == "__main__":
    main()
