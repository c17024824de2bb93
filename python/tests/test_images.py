# SPDX-License-Identifier: MIT
"""The placed bitmaps: the bytes emfhost images writes, the pixels of
emfhost images --png, and their placement records."""
import io
import os
import struct

import pytest

import zorez_ora
from conftest import SAMPLE, corpus_files, emfhost

PIL = pytest.importorskip("PIL.Image", reason="Pillow (python3-pil) decodes the PNG images")


def with_images():
    """The sample and the corpus files that place images."""
    found = []
    for path in ([SAMPLE] if SAMPLE else []) + corpus_files():
        try:
            if "SoPlaceObject" in zorez_ora.trace(path):
                found.append(path)
        except zorez_ora.ZoraError:
            pass  # refused inputs place nothing
    return found


def test_images_are_the_bitmaps_emfhost_writes(sample, tmp_path):
    found = zorez_ora.open(sample).images()
    assert found
    emfhost("images", "--outdir", str(tmp_path), sample)
    for image in found:
        bmp = (tmp_path / ("%d.bmp" % image.id)).read_bytes()
        assert bmp[:2] == b"BM" and len(bmp) == 14 + len(image.dib)
        assert bmp[14 + 40:] == image.dib[40:]  # the bits (a colour count may be repaired)
        assert struct.unpack_from("<I", bmp, 10)[0] == 14 + image.info_size


def test_placements_are_the_placement_records(doc):
    placed = [c for c in doc.commands() if c.name == "SoPlaceObject"]
    images = doc.images()
    assert [i.id for i in images] == [c.ints[1] for c in placed]
    for image, call in zip(images, placed):
        assert (image.x, image.y) == struct.unpack_from("<2i", call.data, 8)
        assert (image.width, image.height) == struct.unpack_from("<2i", call.data, 76)


@pytest.mark.parametrize("path", with_images(), ids=os.path.basename)
def test_png_pixels_are_emfhost_images_png(path, tmp_path):
    emfhost("images", "--png", "--outdir", str(tmp_path), path)
    images = zorez_ora.open(path).images()
    assert images
    for image in images:
        ours = PIL.open(io.BytesIO(image.png))
        assert ours.format == "PNG"
        theirs = PIL.open(tmp_path / ("%d.png" % image.id))
        assert ours.size == theirs.size
        a, b = ours.convert("RGBA").tobytes(), theirs.convert("RGBA").tobytes()
        # 5-bit channels of 16-bit bitmaps widen to 8 bits with either
        # rounding; every other depth is exact.
        bits = struct.unpack_from("<H", image.dib, 14)[0]
        tolerance = 1 if bits == 16 else 0
        assert max(abs(x - y) for x, y in zip(a, b)) <= tolerance, image.id


def info_header(compression, bits=24, width=1, height=1):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, 0, 0)


def test_a_bitmap_carrying_a_png_gives_that_png():
    png = io.BytesIO()
    PIL.new("RGB", (3, 2), (10, 20, 30)).save(png, format="PNG")
    image = zorez_ora.Image(0, 0, 0, 3, 2, info_header(5) + png.getvalue(), 40)
    assert image.png == png.getvalue()


@pytest.mark.parametrize("dib", [b"", info_header(0, bits=24, width=4, height=-3)[:30], info_header(99)],
                         ids=["empty", "cut-header", "unknown-compression"])
def test_an_undecodable_bitmap_is_an_image_error(dib):
    image = zorez_ora.Image(0, 0, 0, 1, 1, dib, min(40, len(dib)))
    with pytest.raises(zorez_ora.ImageError, match="cannot be decoded"):
        image.png
