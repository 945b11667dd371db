"""The module as `cmake --install --prefix P` lays it out: importable from
P/lib/python3/dist-packages, on the library installed beside it."""

import os
import subprocess

import pytest

from conftest import REPOSITORY

BUILD = os.environ.get("VORLO_BUILD_DIR")

CHILD = """
import vorlo
shape = vorlo.render(open(%r).read()).samples.shape
libraries = {line.split()[-1] for line in open("/proc/self/maps") if "libvorlo.so" in line}
print(shape, vorlo.__file__, *libraries)
""" % str(REPOSITORY / "examples/hello.yaml")


@pytest.mark.skipif(not BUILD, reason="VORLO_BUILD_DIR names no build to install")
def test_installed_module_uses_installed_library(tmp_path):
    prefix = tmp_path / "prefix"
    for component in ("python", "library"):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix), "--component", component],
                       check=True, capture_output=True)
    environment = {"PATH": os.environ["PATH"], "PYTHONPATH": str(prefix / "lib/python3/dist-packages")}
    done = subprocess.run(["/usr/bin/python3", "-c", CHILD], env=environment, cwd=tmp_path,
                          capture_output=True, text=True, check=True)
    shape, module, *libraries = done.stdout.replace("(211680, 2)", "(211680,2)").split()
    assert shape == "(211680,2)"
    assert module.startswith(str(prefix))
    assert libraries and all(library.startswith(str(prefix)) for library in libraries)
