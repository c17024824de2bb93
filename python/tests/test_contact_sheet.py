# SPDX-License-Identifier: MIT
"""examples/contact_sheet.py on a few corpus files and one broken file: one
valid PNG of the grid's size, each cell the file's own fitted picture,
every cell captioned."""
import os
import shutil
import subprocess
import sys

import pytest

import zorez_ora
from conftest import PACKAGE_SOURCE, some_corpus_files

PIL = pytest.importorskip("PIL.Image", reason="Pillow (python3-pil) reads the sheet back")
SCRIPT = os.path.join(PACKAGE_SOURCE, "examples", "contact_sheet.py")
SIZE, CAPTION, GAP = 96, 18, 8


@pytest.fixture()
def folder(tmp_path, sample):
    files = some_corpus_files() + [sample]
    for path in files:
        shutil.copy(path, tmp_path / os.path.basename(path))
    (tmp_path / "broken.emf").write_bytes(b"not a metafile" * 10)
    (tmp_path / "notes.txt").write_text("not a metafile, and not named as one")
    return tmp_path


def cell(sheet, i, columns):
    left, top = GAP + (i % columns) * (SIZE + GAP), GAP + (i // columns) * (SIZE + CAPTION + GAP)
    return sheet.crop((left, top, left + SIZE, top + SIZE + CAPTION))


def test_contact_sheet_draws_each_file_in_its_cell(folder, tmp_path):
    out = tmp_path / "sheet.png"
    run = subprocess.run([sys.executable, SCRIPT, "--columns", "2", "--size", str(SIZE), str(folder), str(out)],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    names = sorted(n for n in os.listdir(folder) if n.endswith(".emf"))
    columns, rows = 2, (len(names) + 1) // 2
    assert "%d files, %d x %d" % (len(names), columns, rows) in run.stdout
    with PIL.open(out) as png:
        png.load()  # checks the chunks' CRCs and the deflate stream
        assert png.size == (GAP + columns * (SIZE + GAP), GAP + rows * (SIZE + CAPTION + GAP))
        sheet = png.convert("RGB")
    for i, name in enumerate(names):
        box = cell(sheet, i, columns)
        caption = box.crop((0, SIZE, SIZE, SIZE + CAPTION))
        assert min(caption.convert("L").getdata()) < 128, name  # the name is written
        if name == "broken.emf":
            assert min(box.crop((0, 0, SIZE, SIZE)).convert("L").getdata()) < 128  # the error is
            continue
        picture = zorez_ora.open(str(folder / name)).to_rgba(width=SIZE, height=SIZE, fit=True)
        left, top = (SIZE - picture.width) // 2, (SIZE - picture.height) // 2
        drawn = box.crop((left, top, left + picture.width, top + picture.height))
        expected = PIL.frombytes("RGBA", (picture.width, picture.height), picture.data).convert("RGB")
        assert drawn.tobytes() == expected.tobytes(), name


def test_an_empty_folder_is_an_error(tmp_path):
    run = subprocess.run([sys.executable, SCRIPT, str(tmp_path), str(tmp_path / "sheet.png")],
                         capture_output=True, text=True)
    assert run.returncode == 1 and "no .emf files" in run.stderr
    assert not (tmp_path / "sheet.png").exists()
