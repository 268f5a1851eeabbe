"""Where the package the build test made lies, and its files unpacked as dpkg would lay them."""
import os
import shutil
import subprocess
import tempfile

PACKAGE_DIR = os.path.abspath(os.environ.get("ZARVIK_PACKAGE_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "package-build"))
PATH_FILE = os.path.join(PACKAGE_DIR, "deb-path.txt")


def deb_path():
    """The .deb of the last package_build run; fails when there is none."""
    if not os.path.isfile(PATH_FILE):
        raise AssertionError("no package built: run the package_build test first")
    with open(PATH_FILE) as f:
        path = f.read().strip()
    if not os.path.isfile(path):
        raise AssertionError("the built package %s is gone" % path)
    return path


def unpack(deb):
    """A temporary folder holding the package's files (dpkg-deb -x); the caller removes it."""
    root = tempfile.mkdtemp(prefix="zarvik-deb-")
    try:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True, timeout=300)
    except BaseException:
        shutil.rmtree(root, ignore_errors=True)
        raise
    return root
