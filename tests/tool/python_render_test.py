# SPDX-License-Identifier: MIT
"""The ctypes binding of libzora_render in examples/python against emfhost
render, on the bundled sample: the same SVG and PNG bytes, pixels of the
PNG's size (straight RGBA, alpha kept when the background is transparent),
the notes reported, and the library's errors as exceptions.

    python3 python_render_test.py EMFHOST    (ZORA_HOST_KIT, ZORA_RENDER_LIB, PYTHONPATH set by CTest)
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import zora_kit
import zora_render

EMFHOST = sys.argv.pop(1)
SAMPLE = os.path.join(os.path.dirname(EMFHOST), "sample.emf")


def emfhost_render(ext):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "picture" + ext)
        subprocess.run([EMFHOST, "render", SAMPLE, "-o", out], check=True, capture_output=True)
        with open(out, "rb") as f:
            return f.read()


class PythonRender(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.kit = zora_kit.Kit()
        cls.render = zora_render.Renderer(cls.kit)

    def test_svg_and_png_are_emfhost_renders(self):
        self.assertEqual(self.render.draw(SAMPLE, "svg"), emfhost_render(".svg"))
        self.assertEqual(self.render.draw(SAMPLE, "png"), emfhost_render(".png"))
        self.assertEqual(len(self.render.notes), self.render.result.notes)

    def test_pixels_have_the_pictures_size_and_its_alpha(self):
        png = self.render.draw(SAMPLE, "png", dpi=48)
        width, height = struct.unpack(">II", png[16:24])  # the IHDR's
        w, h, rgba = self.render.pixels(SAMPLE, dpi=48)
        self.assertEqual((w, h), (width, height))
        self.assertEqual(len(rgba), w * h * 4)
        self.assertEqual(set(rgba[3::4]), {255})
        _, _, clear = self.render.pixels(SAMPLE, dpi=48, background=0)
        self.assertIn(0, set(clear[3::4]))

    def test_errors_are_exceptions(self):
        with self.assertRaisesRegex(zora_kit.KitError, "not an Enhanced Metafile"):
            self.render.draw(b"not a metafile" * 10, "svg")
        with self.assertRaisesRegex(zora_kit.KitError, "invalid argument"):
            self.render.draw(SAMPLE, "png", dpi=-1)

    @classmethod
    def tearDownClass(cls):
        cls.kit.close()


if __name__ == "__main__":
    unittest.main()
