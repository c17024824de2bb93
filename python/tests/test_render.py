# SPDX-License-Identifier: MIT
"""Pictures: the bytes emfhost render writes, the sizes the options make,
pixels and arrays that are the PNG's, the renderer's errors, and drawing
from several threads."""
import ctypes
import io
import shutil
import struct
import subprocess
import threading

import pytest

import zorez_ora
from zorez_ora import _kit
from conftest import corpus_files, emfhost_render, some_corpus_files


def png_size(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", png[16:24])


@pytest.mark.parametrize("path", ["sample"] + some_corpus_files(), ids=lambda p: p.rsplit("/", 1)[-1])
@pytest.mark.parametrize("fmt", ["svg", "png"])
def test_svg_and_png_are_emfhost_renders(sample, path, fmt):
    path = sample if path == "sample" else path
    assert zorez_ora.open(path).render(fmt) == emfhost_render(path, "." + fmt)


# EMF+ files (one with nothing but EMF+, one dual): each mode draws as
# emfhost's --emfplus does, and the two modes differ.
EMFPLUS_FILES = [f for f in corpus_files("real") if f.endswith(("test-038.emf", "test-000.emf"))]


@pytest.mark.parametrize("path", EMFPLUS_FILES, ids=lambda p: p.rsplit("/", 1)[-1])
def test_emfplus_modes_are_emfhost_renders(path):
    d = zorez_ora.open(path)
    auto, off = d.render("png"), d.render("png", emfplus="off")
    assert auto == emfhost_render(path, ".png")
    assert off == emfhost_render(path, ".png", "--emfplus=off")
    assert auto != off
    if path.endswith("test-038.emf"):  # nothing but EMF+: its words come from EMF+ alone
        assert d.text() and not d.text(emfplus="off")


@pytest.mark.skipif(not shutil.which("pdfinfo"), reason="pdfinfo (poppler-utils) reads the pages")
def test_pdf_is_a_page_of_emfhost_renders_size(sample, tmp_path):
    ours = zorez_ora.open(sample).render("pdf")
    assert ours.startswith(b"%PDF-") and ours.rstrip().endswith(b"%%EOF")
    (tmp_path / "ours.pdf").write_bytes(ours)
    (tmp_path / "theirs.pdf").write_bytes(emfhost_render(sample, ".pdf"))

    def pages(name):
        out = subprocess.run(["pdfinfo", str(tmp_path / name)], capture_output=True, check=True, text=True).stdout
        return [line for line in out.splitlines() if line.startswith(("Pages:", "Page size:"))]
    assert pages("ours.pdf") == pages("theirs.pdf")


SIZES = [
    ({}, "--dpi", None),
    ({"dpi": 48}, "--dpi", "48"),
    ({"dpi": 300}, "--dpi", "300"),
    ({"width": 250}, "--width", "250"),
    ({"height": 77}, "--height", "77"),
]


@pytest.mark.parametrize("options, flag, value", SIZES, ids=[str(s[0]) for s in SIZES])
def test_sizes_are_emfhost_renders(sample, options, flag, value):
    expected = emfhost_render(sample, ".png", *([flag, value] if value else []))
    png = zorez_ora.open(sample).render("png", **options)
    assert png_size(png) == png_size(expected)
    assert png == expected


@pytest.mark.parametrize("fit, box, expected", [(False, (300, 100), (300, 100)), (True, (300, 100), (100, 100))])
def test_width_and_height_make_that_size_or_fit_inside(doc, fit, box, expected):
    # The sample's frame is square.
    assert png_size(doc.render("png", width=box[0], height=box[1], fit=fit)) == expected


def test_rgba_and_array_are_the_pngs_pixels(doc):
    PIL = pytest.importorskip("PIL.Image")
    numpy = pytest.importorskip("numpy")
    png = PIL.open(io.BytesIO(doc.render("png", dpi=48))).convert("RGBA")
    rgba = doc.to_rgba(dpi=48)
    assert (rgba.width, rgba.height) == png.size and rgba.data == png.tobytes()
    array = doc.to_array(dpi=48)
    assert array.shape == (png.size[1], png.size[0], 4) and array.dtype == numpy.uint8
    assert array.tobytes() == png.tobytes()
    assert set(array[:, :, 3].flatten()) == {255}


BACKGROUNDS = [
    (None, 0xFFFFFFFF), (0x80102030, 0x80102030), ("transparent", 0), ("#102030", 0xFF102030),
    ("#10203040", 0x40102030),
]


@pytest.fixture(scope="module")
def blank_pixel(sample):
    """The offset of a pixel the sample leaves blank, at width 20."""
    clear = zorez_ora.open(sample).to_rgba(width=20, background=0).data
    return next(i for i in range(0, len(clear), 4) if clear[i + 3] == 0)


@pytest.mark.parametrize("value, argb", BACKGROUNDS, ids=[str(b[0]) for b in BACKGROUNDS])
def test_backgrounds_paint_under_the_picture(doc, blank_pixel, value, argb):
    pixel = doc.to_rgba(width=20, background=value).data[blank_pixel:blank_pixel + 4]
    alpha = argb >> 24
    assert pixel[3] == alpha
    if alpha == 255:
        assert pixel[:3] == bytes([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255])


BAD = [
    ({"format": "gif"}, zorez_ora.ArgumentError, "format 'gif'"),
    ({"dpi": -1}, zorez_ora.ArgumentError, "invalid argument|dpi"),
    ({"width": -5}, zorez_ora.ArgumentError, ""),
    ({"background": "#12"}, zorez_ora.ArgumentError, "background"),
    ({"background": 1 << 32}, zorez_ora.ArgumentError, "background"),
    ({"area": "everything"}, zorez_ora.ArgumentError, "area"),
    ({"text": "glyphs"}, zorez_ora.ArgumentError, "text"),
    ({"emfplus": "on"}, zorez_ora.ArgumentError, "emfplus"),
]


@pytest.mark.parametrize("options, error, message", BAD, ids=[str(b[0]) for b in BAD])
def test_bad_options_are_argument_errors(doc, options, error, message):
    with pytest.raises(error, match=message):
        doc.render(**options)


def test_notes_are_heard_once_each(doc):
    notes = []
    doc.render("png", on_note=lambda what, count: notes.append((what, count)))
    assert notes and len({n for n, _ in notes}) == len(notes)
    assert all(isinstance(n, str) and count >= 1 for n, count in notes)


@pytest.mark.parametrize("outlines", ["text", "outlines"])
def test_svg_text_is_elements_or_outlines(doc, outlines):
    svg = doc.render("svg", text=outlines)
    assert (b"<text" in svg) == (outlines == "text")


def test_libraries_are_loaded_to_release_the_gil():
    # ctypes.CDLL calls let go of the GIL while the C function runs;
    # PyDLL's would keep it.
    k = _kit.kit()
    for lib in (k.host, k.render()[0]):
        assert isinstance(lib, ctypes.CDLL) and not isinstance(lib, ctypes.PyDLL)


def test_threads_draw_what_one_thread_draws(sample):
    expected = zorez_ora.open(sample).render("png", dpi=120)
    results, errors = [], []

    def draw():
        try:
            with zorez_ora.open(sample) as d:
                for _ in range(3):
                    results.append(d.render("png", dpi=120))
        except BaseException as e:  # reported below
            errors.append(e)
    threads = [threading.Thread(target=draw) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    assert results == [expected] * 12


def test_documents_on_threads_at_once_give_one_threads_outputs(sample):
    # Different documents really run at the same time now (no lock in the
    # package): each thread's pictures and text must still be its own.
    files = [sample] + some_corpus_files(3)
    def outputs(path):
        with zorez_ora.open(path) as d:
            return (d.render("png", dpi=72), d.render("svg"), d.text())
    expected = {f: outputs(f) for f in files}
    got, errors = [], []

    def work(path):
        try:
            for _ in range(2):
                got.append((path, outputs(path)))
        except BaseException as e:  # reported below
            errors.append(e)
    threads = [threading.Thread(target=work, args=(files[i % len(files)],)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    assert len(got) == 16
    for path, out in got:
        assert out == expected[path], path
