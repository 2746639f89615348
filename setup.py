# SPDX-License-Identifier: MIT
"""Builds the rgbcolor package's extension with the project's CMake, from
the library's own targets, and takes the version from the CMake project."""
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(rgbcolor\s+VERSION\s+([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project for the extension alone and builds it."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        args = ["-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DRGBCOLOR_PYTHON=ON",
                "-DRGBCOLOR_PYTHON_REQUIRED=ON", "-DRGBCOLOR_BUILD_TESTS=OFF", "-DRGBCOLOR_BUILD_BENCH=OFF",
                "-DRGBCOLOR_BUILD_PROGRAMS=OFF", "-DRGBCOLOR_INSTALL=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        try:
            import pybind11
            args.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        if shutil.which("ninja"):
            args += ["-G", "Ninja"]
        subprocess.run(["cmake", *args], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "rgbcolor_python", "--parallel"], check=True)
        built = next((build / "python" / "rgbcolor").glob("_rgbcolor*"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    packages=["rgbcolor"],
    package_dir={"": "python"},
    package_data={"rgbcolor": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("rgbcolor._rgbcolor", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
