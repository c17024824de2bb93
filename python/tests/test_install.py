# SPDX-License-Identifier: MIT
"""The package as users get it, with no setting at all: cmake --install
into a fresh prefix (the package found by its site-packages alone, the
libraries through the prefix it recorded), and pip install into a virtual
environment (offline, the prefix given at build time). Each draws the
installed sample as PNG, SVG, PDF and a NumPy array."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import PACKAGE_SOURCE

pytestmark = pytest.mark.install
BUILD = os.environ.get("ZORA_BUILD_DIR", "")

USE = r"""
import os, sys, zorez_ora
sample = zorez_ora.sample_path()
assert sample and sample.startswith(sys.argv[1]), sample
assert zorez_ora.__file__.startswith(sys.argv[2]), zorez_ora.__file__
with zorez_ora.open(sample) as doc:
    png, svg, pdf = doc.render("png"), doc.render("svg"), doc.render("pdf")
    assert png.startswith(b"\x89PNG") and b"<svg" in svg and pdf.startswith(b"%PDF-")
    array = doc.to_array(dpi=48)
    assert array.shape[2] == 4 and str(array.dtype) == "uint8" and array[..., 3].max() == 255
    assert doc.text() and doc.images()
print(zorez_ora.module_version())
"""


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("ZOREZ_ORA_", "PYTHON")) and k != "LD_LIBRARY_PATH"}
    env.update(extra, PYTHONDONTWRITEBYTECODE="1")
    return env


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    if not BUILD:
        pytest.skip("ZORA_BUILD_DIR names no build tree")
    where = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(where)], check=True, capture_output=True)
    return str(where)


def site_packages(prefix):
    found = [os.path.join(d, "zorez_ora") for d, dirs, _ in os.walk(prefix) if "zorez_ora" in dirs
             and os.path.exists(os.path.join(d, "zorez_ora", "__init__.py"))]
    assert len(found) == 1, found
    return os.path.dirname(found[0])


def test_cmake_install_is_used_with_its_site_packages_alone(prefix):
    site = site_packages(prefix)
    assert os.path.exists(os.path.join(site, "zorez_ora", "py.typed"))
    out = subprocess.run([sys.executable, "-c", USE, prefix, site], env=clean_env(PYTHONPATH=site),
                         capture_output=True, text=True, cwd=prefix)
    assert out.returncode == 0, out.stderr
    # The recorded folders are the prefix's, not the build tree's.
    paths = open(os.path.join(site, "zorez_ora", "_paths.py")).read()
    assert repr(prefix)[1:-1] in paths and BUILD not in paths


def test_pip_installs_into_a_venv_offline(prefix, tmp_path):
    # Debian's pip refuses the system's site-packages (PEP 668): a virtual
    # environment that sees them (setuptools, NumPy, Pillow) is the way.
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    venv = tmp_path / "venv"
    made = subprocess.run([python, "-m", "venv", "--system-site-packages", str(venv)], capture_output=True, text=True)
    if made.returncode != 0:
        pytest.skip("no venv for %s (Debian python3-venv): %s" % (python, made.stderr.strip()))
    source = tmp_path / "source"  # pip builds in the tree it is given
    shutil.copytree(PACKAGE_SOURCE, source, ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
    pip = subprocess.run([str(venv / "bin" / "python"), "-m", "pip", "install", "--no-index", "--no-build-isolation",
                          "--no-deps", "-q", str(source)],
                         env=clean_env(ZOREZ_ORA_PREFIX=prefix), capture_output=True, text=True)
    assert pip.returncode == 0, pip.stdout + pip.stderr
    out = subprocess.run([str(venv / "bin" / "python"), "-c", USE, prefix, str(venv)], env=clean_env(),
                         capture_output=True, text=True, cwd=str(tmp_path))
    assert out.returncode == 0, out.stderr


def test_pip_target_without_a_prefix_finds_the_libraries_by_the_loaders_path(prefix, tmp_path):
    target = tmp_path / "target"
    source = tmp_path / "source"
    shutil.copytree(PACKAGE_SOURCE, source, ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
    pip = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index", "--no-build-isolation", "--no-deps",
                          "-q", "--target", str(target), str(source)], env=clean_env(), capture_output=True, text=True)
    if pip.returncode != 0 and "No module named pip" in pip.stderr:
        pytest.skip("no pip for %s" % sys.executable)
    assert pip.returncode == 0, pip.stdout + pip.stderr
    probe = "import zorez_ora; print(zorez_ora.module_version(), zorez_ora.sample_path())"
    lib = os.path.dirname(installed_host_kit(prefix))
    out = subprocess.run([sys.executable, "-c", probe], env=clean_env(PYTHONPATH=str(target), LD_LIBRARY_PATH=lib),
                         capture_output=True, text=True, cwd=str(tmp_path))
    assert out.returncode == 0, out.stderr
    assert out.stdout.split()[-1] == "None"  # nothing recorded
    missing = subprocess.run([sys.executable, "-c", probe], env=clean_env(PYTHONPATH=str(target)),
                             capture_output=True, text=True, cwd=str(tmp_path))
    assert "libzora_host.so.1 cannot be loaded; looked in:" in missing.stderr


def installed_host_kit(prefix):
    """The installed libzora_host.so.1."""
    found = [os.path.join(d, "libzora_host.so.1") for d, _, files in os.walk(prefix) if "libzora_host.so.1" in files]
    assert len(found) == 1, found
    return found[0]
