"""Builds the Debian package with scripts/package.sh, as a developer would, and notes its path for
the package tests. Fails when the script fails or its last line is not the package it wrote."""
import os
import subprocess
import sys

import package


def main():
    script = sys.argv[1]
    os.makedirs(package.PACKAGE_DIR, exist_ok=True)
    if os.path.exists(package.PATH_FILE):
        os.remove(package.PATH_FILE)
    r = subprocess.run([script, package.PACKAGE_DIR], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True, timeout=1700)
    lines = r.stdout.splitlines()
    if r.returncode != 0:
        print(r.stdout)
        print("package.sh failed with %d" % r.returncode)
        return 1
    deb = lines[-1] if lines else ""
    name = os.path.basename(deb)
    if not (os.path.isabs(deb) and os.path.isfile(deb) and name.startswith("zarvik_")
            and name.endswith(".deb")):
        print(r.stdout)
        print("the last line of package.sh is not the package's path: %r" % deb)
        return 1
    with open(package.PATH_FILE, "w") as f:
        f.write(deb + "\n")
    print("built %s (%d bytes)" % (deb, os.path.getsize(deb)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
