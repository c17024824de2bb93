# SPDX-License-Identifier: MIT
"""The ctypes host of examples/python against emfhost, on the bundled sample:
the same calls in the same order with the same arguments as emfhost trace,
the same document from memory as from the file, the placed images with the
bytes emfhost images writes, and the kit's errors as exceptions.

    python3 python_kit_test.py EMFHOST    (ZORA_HOST_KIT, PYTHONPATH set by CTest)
"""
import os
import subprocess
import sys
import tempfile
import unittest

import zora_kit

EMFHOST = sys.argv.pop(1)
SAMPLE = os.path.join(os.path.dirname(EMFHOST), "sample.emf")


class PythonHost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.kit = zora_kit.Kit()

    def test_calls_match_the_trace(self):
        trace = subprocess.run([EMFHOST, "trace", SAMPLE], check=True, capture_output=True,
                               text=True).stdout.splitlines()
        expected = [line.split() for line in trace if not line.startswith("=")]
        calls = self.kit.walk(SAMPLE)
        self.assertEqual(len(calls), len(expected))
        for call, fields in zip(calls, expected):
            self.assertEqual([call.name] + [str(i) for i in call.ints], fields[:1 + len(call.ints)])

    def test_memory_and_file_give_the_same_document(self):
        with open(SAMPLE, "rb") as f:
            data = f.read()
        self.assertEqual(self.kit.walk(data), self.kit.walk(SAMPLE))

    def test_text_is_what_emfhost_text_prints(self):
        # The lines of the sample, and the same runs from memory as from the file.
        printed = subprocess.run([EMFHOST, "text", SAMPLE], check=True, capture_output=True).stdout
        self.assertTrue(printed)
        self.assertEqual(self.kit.text(SAMPLE), printed.decode("utf-8"))
        with open(SAMPLE, "rb") as f:
            self.assertEqual(self.kit.text_items(f.read()), self.kit.text_items(SAMPLE))

    def test_images_are_the_bitmaps_emfhost_writes(self):
        found = self.kit.images(SAMPLE)
        self.assertTrue(found)
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([EMFHOST, "images", "--outdir", out, SAMPLE], check=True,
                           capture_output=True)
            for image_id, dib in found.items():
                with open(os.path.join(out, "%d.bmp" % image_id), "rb") as f:
                    bmp = f.read()
                self.assertEqual(bmp[:2], b"BM")
                self.assertEqual(len(bmp), 14 + len(dib))
                self.assertEqual(bmp[54:], dib[40:])  # the bits (a colour count may be repaired)

    def test_errors_carry_the_kit_message(self):
        with self.assertRaisesRegex(zora_kit.KitError, "not an Enhanced Metafile"):
            self.kit.walk(b"not a metafile at all, but long enough to be read" * 4)
        with self.assertRaisesRegex(zora_kit.KitError, "No such file"):
            self.kit.walk("/nonexistent/picture.emf")
        with self.assertRaisesRegex(zora_kit.KitError, "cannot be loaded"):
            zora_kit.Kit(module="/nonexistent/zorez_ora.so")

    def test_module_version(self):
        self.assertIn("=", self.kit.module_version())


if __name__ == "__main__":
    unittest.main()
