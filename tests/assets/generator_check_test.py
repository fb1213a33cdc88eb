"""make_images.py --check judges images by what they show: a PNG packed by
another zlib (or at another level) is still the same picture, while one
changed pixel, another mode, palette or size, or a broken file is not. The
Windows icon is judged the same way, entry by entry.

    generator_check_test.py ASSETS_DIR
"""

import io
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
ASSETS = sys.argv.pop(1)
sys.path.insert(0, ASSETS)

import make_images  # noqa: E402
from PIL import Image  # noqa: E402


def encode(image, level=9):
    out = io.BytesIO()
    image.save(out, format="PNG", compress_level=level)
    return out.getvalue()


def icon_picture():
    canvas = make_images.draw_icon(16)
    image = Image.new("RGBA", (canvas.width, canvas.height))
    image.putdata([pixel for row in canvas.px for pixel in row])
    return image


def changed(image, change):
    copy = image.copy()
    change(copy)
    return copy


def one_pixel_lighter(image):
    r, g, b, a = image.getpixel((8, 8))
    image.putpixel((8, 8), (min(r + 1, 255), g, b, a))


def palette_picture(first_colour=(10, 20, 30)):
    image = Image.new("P", (4, 4), 0)
    image.putpalette(list(first_colour) + [200, 100, 50] * 255)
    image.putpixel((1, 1), 1)
    return image


class SamePngTest(unittest.TestCase):
    def test_judges_the_picture_not_its_bytes(self):
        picture = icon_picture()
        reference = make_images.png_rgba(make_images.draw_icon(16))
        cases = [
            ("packed at another level", encode(picture, 1), True),
            ("one pixel a shade lighter", encode(changed(picture, one_pixel_lighter)), False),
            ("the same colours without alpha", encode(picture.convert("RGB")), False),
            ("another size", encode(picture.resize((17, 16))), False),
            ("cut short", reference[:len(reference) // 2], False),
        ]
        self.assertNotEqual(reference, encode(picture, 1), "the fixture must differ in its bytes")
        for name, other, same in cases:
            with self.subTest(name):
                self.assertEqual(make_images.same_content("icon.png", reference, other, Image), same)

    def test_a_palette_picture_differs_by_its_palette_too(self):
        reference = encode(palette_picture())
        self.assertTrue(make_images.same_content("sky.png", reference, encode(palette_picture(), 1), Image))
        self.assertFalse(make_images.same_content("sky.png", reference,
                                                  encode(palette_picture((10, 20, 31))), Image))


class SameIcoTest(unittest.TestCase):
    def icon(self, classic, picture_png):
        return make_images.ico([(32, 16, 4, classic), (16, 0, 32, picture_png)])

    def test_judges_png_entries_by_picture_and_classic_ones_by_bytes(self):
        classic = make_images.bmp_4bit(make_images.draw_icon(32))
        picture = icon_picture()
        reference = self.icon(classic, encode(picture))
        flipped = bytearray(classic)
        flipped[-1] ^= 0x01
        cases = [
            ("the PNG entry packed at another level", self.icon(classic, encode(picture, 1)), True),
            ("one pixel of the PNG entry changed", self.icon(classic, encode(changed(picture, one_pixel_lighter))),
             False),
            ("one bit of the classic entry changed", self.icon(bytes(flipped), encode(picture)), False),
            ("an entry missing", make_images.ico([(32, 16, 4, classic)]), False),
            ("cut short", reference[:20], False),
        ]
        for name, other, same in cases:
            with self.subTest(name):
                self.assertEqual(make_images.same_content("jiajian.ico", reference, other, Image), same)

    def test_other_files_are_compared_byte_for_byte(self):
        header = make_images.pointers_header({"brush": (2, 29)})
        self.assertTrue(make_images.same_content("pointers.h", header, header, Image))
        self.assertFalse(make_images.same_content("pointers.h", header, header.replace(b"29", b"28"), Image))


if __name__ == "__main__":
    unittest.main()
