# SPDX-License-Identifier: MIT
"""Documents from paths, bytes and file objects; what they say (info, text,
runs, commands) against emfhost; and the kit's errors as exceptions."""
import io
import json
import pathlib
import re
import subprocess
import sys

import pytest

import zorez_ora
from conftest import NOT_EMF, emfhost, some_corpus_files


def sources(path):
    """One file as each kind of source open() takes."""
    with open(path, "rb") as f:
        data = f.read()
    return {"str": path, "pathlib": pathlib.Path(path), "bytes": data, "bytearray": bytearray(data),
            "memoryview": memoryview(data), "file": io.BytesIO(data)}


@pytest.mark.parametrize("kind", ["pathlib", "bytes", "bytearray", "memoryview", "file"])
def test_every_source_is_the_same_document(sample, kind):
    with zorez_ora.open(sample) as by_path, zorez_ora.open(sources(sample)[kind]) as d:
        assert d.commands() == by_path.commands()
        assert d.text_runs() == by_path.text_runs()
        assert d.info() == by_path.info()


def test_a_document_reads_again_and_again(doc):
    # The kit reads a document once: each call opens the input anew.
    first = doc.commands()
    assert doc.text() == doc.text()
    assert doc.commands() == first
    assert doc.render("svg") == doc.render("svg")


def test_info_is_what_emfhost_info_reads(sample):
    printed = emfhost("info", sample).stdout.decode()
    info = zorez_ora.open(sample).info()

    def field(name):
        return re.search(r"^  %s +(.*)$" % name, printed, re.M).group(1)
    assert field("bounds") == "(%d,%d)-(%d,%d) device units" % info.bounds
    assert field("frame") == "(%d,%d)-(%d,%d) in 0.01 mm" % info.frame
    assert field("version") == "0x%08x" % info.version
    assert int(field("nRecords")) == info.records
    assert int(field("nHandles")) == info.handles
    assert field("device") == "%d x %d px" % info.device
    assert field("millimetres") == "%d x %d mm" % info.millimetres
    assert "(%d bytes)" % info.size in printed
    # The module's graphics header and the picture the renderer would make.
    assert field("resolution") == "%d x %d dpi" % info.resolution
    png = zorez_ora.open(sample).render("png")
    assert (info.width, info.height) == (int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big"))
    assert "=" in info.module_version


@pytest.mark.parametrize("path", ["sample"] + some_corpus_files(), ids=lambda p: p.rsplit("/", 1)[-1])
def test_text_is_what_emfhost_text_prints(sample, path):
    path = sample if path == "sample" else path
    printed = emfhost("text", path).stdout.decode("utf-8")
    assert "".join(line + "\n" for line in zorez_ora.open(path).text()) == printed


@pytest.mark.parametrize("dpi", [96, 200])
def test_runs_are_emfhost_texts_runs(sample, dpi):
    printed = emfhost("text", "--json", "--dpi", str(dpi), sample).stdout.decode("utf-8").splitlines()
    expected = [o for o in map(json.loads, printed) if o["type"] == "run"]
    runs = zorez_ora.open(sample).text_runs(dpi=dpi)
    assert runs and len(runs) == len(expected)
    for run, o in zip(runs, expected):
        assert (run.index, run.text, run.line, run.record, run.face) == (o["index"], o["text"], o["line"],
                                                                         o["record"], o["face"])
        assert (run.weight, run.italic, "#%06x" % run.color) == (o["weight"], o["italic"], o["color"])
        assert run.bold == (o["weight"] >= 700)
        for key in ("x", "y", "angle", "width", "height"):
            assert round(getattr(run, key), 2) == pytest.approx(o[key], abs=0.011), key


def test_commands_carry_the_calls_arguments_and_bytes(doc):
    commands = doc.commands()
    header = [c for c in commands if c.name == "SoGraphicsHeader"]
    assert len(header) == 1 and len(header[0].data) == 48 and header[0].ints == ()
    assert commands[0].name == "SoDeclareSection"
    # Signed 32-bit integers, as the trace prints them.
    assert any(i < 0 for c in commands for i in c.ints)


ERRORS = [
    (NOT_EMF, zorez_ora.NotEMFError, "^not an Enhanced Metafile$"),
    (b"", zorez_ora.NotEMFError, "not an Enhanced Metafile"),
    ("/nonexistent/picture.emf", zorez_ora.OpenError, "/nonexistent/picture.emf: No such file"),
]


@pytest.mark.parametrize("source, error, message", ERRORS, ids=["not-emf", "empty", "missing"])
def test_errors_carry_the_kits_message(source, error, message):
    with pytest.raises(error, match=message) as caught:
        zorez_ora.open(source)
    assert isinstance(caught.value, zorez_ora.ZoraError)
    assert caught.value.result == error.result and caught.value.name
    # The Dask example's lines show it once.
    assert str(caught.value).count("not an Enhanced Metafile") <= 1


def test_a_closed_document_refuses_every_call(sample):
    with zorez_ora.open(sample) as d:
        pass
    assert d.closed
    for call in (d.info, d.text, d.text_runs, d.commands, d.images, d.trace, d.render, d.to_rgba):
        with pytest.raises(zorez_ora.OrderError, match="closed"):
            call()
    d.close()  # again: nothing


@pytest.mark.parametrize("source", [42, io.StringIO("text"), None])
def test_sources_of_other_kinds_are_refused(source):
    with pytest.raises(TypeError):
        zorez_ora.open(source)


def test_an_exception_in_a_callback_comes_out_of_the_call(doc):
    notes = []

    def on_note(what, count):
        notes.append(what)
        raise KeyError("from the callback")
    # The sample draws with notes (text outlines, gradients): the first one raises.
    with pytest.raises(KeyError, match="from the callback"):
        doc.render("png", on_note=on_note)
    assert len(notes) == 1
    assert doc.render("png")  # the process's kit goes on


@pytest.mark.parametrize("command", ["text", "render"])
def test_the_command_line_prints_and_draws_as_the_api(sample, tmp_path, command):
    out = tmp_path / "picture.png"
    args = [command, sample] + (["-o", str(out)] if command == "render" else [])
    run = subprocess.run([sys.executable, "-m", "zorez_ora", *args], capture_output=True)
    assert run.returncode == 0, run.stderr
    if command == "text":
        assert run.stdout == emfhost("text", sample).stdout
    else:
        assert out.read_bytes() == zorez_ora.open(sample).render("png")
