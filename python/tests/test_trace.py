# SPDX-License-Identifier: MIT
"""The package's trace is emfhost trace's, byte for byte: on the sample and
every file of the corpus, with and without --images, through the function
and through python3 -m zorez_ora; and each command's line is the trace's."""
import os
import subprocess
import sys

import pytest

import zorez_ora
from conftest import NOT_EMF, SAMPLE, corpus_files, emfhost

INPUTS = ([SAMPLE] if SAMPLE else []) + corpus_files()


@pytest.mark.parametrize("images", [False, True], ids=["calls", "images"])
@pytest.mark.parametrize("path", INPUTS, ids=os.path.basename)
def test_trace_is_emfhost_trace(path, images):
    expected = emfhost("trace", *(["--images"] if images else []), path, check=False)
    try:
        got, failed = zorez_ora.trace(path, images=images), False
    except zorez_ora.ZoraError as e:
        got, failed = e.trace, True
    assert got.encode("ascii") == expected.stdout
    assert failed == (expected.returncode != 0)


def run_cli(*args):
    return subprocess.run([sys.executable, "-m", "zorez_ora", *args], capture_output=True)


@pytest.mark.parametrize("args", [["trace"], ["trace", "--images"]])
def test_command_line_prints_the_same_bytes(sample, args):
    got, expected = run_cli(*args, sample), emfhost(*args, sample)
    assert got.returncode == 0, got.stderr
    assert got.stdout == expected.stdout


@pytest.mark.parametrize("data, returncode", [(NOT_EMF, 4), (None, 3)], ids=["not-emf", "missing"])
def test_a_refused_input_prints_the_steps_emfhost_prints(tmp_path, data, returncode):
    path = tmp_path / "input.emf"
    if data is not None:
        path.write_bytes(data)
    expected = emfhost("trace", str(path), check=False)
    assert expected.returncode == returncode
    got = run_cli("trace", str(path))
    assert got.stdout == expected.stdout
    assert got.returncode == 1
    # One message, naming the input and the kit's detail once.
    message = got.stderr.decode()
    assert message.count("\n") == 1 and str(path) in message
    assert "not an Enhanced Metafile: not an" not in message


def test_each_command_is_its_trace_line(doc):
    trace = [line for line in doc.trace().splitlines() if not line.startswith("=")]
    assert [c.trace_line() for c in doc.commands()] == trace


def test_bytes_trace_as_the_file_does(sample, sample_bytes):
    assert zorez_ora.trace(sample_bytes) == zorez_ora.trace(sample)
