"""Fails when a test_*.py in this folder is missing from the list CMake registers."""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
listed = set(sys.argv[1:])
unlisted = sorted(p.name for p in here.glob("test_*.py") if p.name not in listed)
gone = sorted(name for name in listed if not (here / name).is_file())
for name in unlisted:
    print(f"{name} is not registered in tests/e2e/CMakeLists.txt")
for name in gone:
    print(f"{name} is registered in tests/e2e/CMakeLists.txt but does not exist")
sys.exit(1 if unlisted or gone else 0)
