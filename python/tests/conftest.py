# SPDX-License-Identifier: MIT
"""What the package's tests share: emfhost and the sample of the build tree
(ZORA_EMFHOST, ZORA_SAMPLE), the corpus (ZORA_CORPUS, files of which are
skipped when it is absent), and emfhost's output to compare with."""
import glob
import os
import subprocess
import tempfile

import pytest

EMFHOST = os.environ.get("ZORA_EMFHOST", "")
SAMPLE = os.environ.get("ZORA_SAMPLE", "")
CORPUS = os.environ.get("ZORA_CORPUS", "")
HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE_SOURCE = os.path.dirname(HERE)


def pytest_configure(config):
    config.addinivalue_line("markers", "install: installs the package (cmake --install, pip) and uses it")


def corpus_files(folder="*"):
    """Every metafile of the corpus (folder: real, corrupted, mapmodes)."""
    return sorted(glob.glob(os.path.join(CORPUS, folder, "*.emf"))) if CORPUS else []


def some_corpus_files(n=3):
    """The first, a middle and the last file of the real corpus."""
    real = corpus_files("real")
    return [real[0], real[len(real) // 2], real[-1]][:n] if real else []


def emfhost(*args, check=True):
    """emfhost's completed process (stdout and stderr as bytes)."""
    if not EMFHOST:
        pytest.skip("ZORA_EMFHOST is not set")
    return subprocess.run([EMFHOST, *args], capture_output=True, check=check)


def emfhost_render(path, ext, *options):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "picture" + ext)
        emfhost("render", path, "-o", out, *options)
        with open(out, "rb") as f:
            return f.read()


@pytest.fixture(scope="session")
def sample():
    if not SAMPLE or not os.path.exists(SAMPLE):
        pytest.skip("ZORA_SAMPLE names no file")
    return SAMPLE


@pytest.fixture(scope="session")
def sample_bytes(sample):
    with open(sample, "rb") as f:
        return f.read()


@pytest.fixture()
def doc(sample):
    import zorez_ora
    with zorez_ora.open(sample) as d:
        yield d


NOT_EMF = b"not a metafile at all, but long enough to be read" * 4
