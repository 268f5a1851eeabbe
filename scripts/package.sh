#!/usr/bin/env bash
# Builds a stripped release with Debian's hardening flags and writes the Debian package
# zarvik_<version>_<architecture>.deb into the build folder; the package's path is the last line
# printed. Needs dpkg-dev (dpkg-shlibdeps, dpkg-buildflags); builds nothing into the system.
#
#   scripts/package.sh [build-dir]    (build-dir defaults to build-deb)
#
# Then: sudo apt install ./build-deb/zarvik_<version>_<architecture>.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-deb}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
umask 022  # what the package's files and folders will be: 0644 and 0755

for tool in dpkg-buildflags dpkg-shlibdeps dpkg-deb; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing (scripts/install-deps.sh --tests)." >&2; exit 1; }
done

# Debian's flags: optimisation, stack protector, fortified functions, full RELRO, PIE. From the
# source folder, so the debug paths they map are the sources'.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Every setting given each time, so nothing from an older configuration lingers in the cache.
. "$root/scripts/configure.sh"
configureTree "$root" "$dir" Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DZARVIK_TESTS=OFF -DZARVIK_BENCH=OFF -DZARVIK_SANITIZE=OFF
buildTree "$dir"

# staged where dpkg-shlibdeps expects a package's files: debian/<package> in a source tree
work=$dir/package
stage=$work/debian/zarvik
rm -rf "$work"
DESTDIR=$stage cmake --install "$dir" --strip
# what dh_strip also drops: the compiler's name and version, no use to a player
strip --remove-section=.comment --remove-section=.note "$stage/usr/lib/games/zarvik/zarvik" \
  "$stage/usr/lib/games/zarvik/launcher"
if [ ! -d "$stage/usr" ] || [ "$(ls -A "$stage")" != usr ]; then
  echo "The staged install is not all under /usr." >&2
  exit 1
fi

# Dependencies of the executables, as Debian computes them from the libraries they link; it
# finds the package's root by its DEBIAN folder
mkdir -p "$stage/DEBIAN"
printf 'Source: zarvik\n\nPackage: zarvik\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O debian/zarvik/usr/lib/games/zarvik/zarvik \
  debian/zarvik/usr/lib/games/zarvik/launcher)
depends=${depends#shlibs:Depends=}
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies." >&2; exit 1; }

architecture=$(dpkg --print-architecture)
installedSize=$(du -s -k --apparent-size "$stage/usr" | cut -f1)
sed -e "s/<architecture>/$architecture/" -e "s/<installed-size>/$installedSize/" \
  -e "s/<depends>/$depends/" "$dir/install/control" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

version=$(sed -n 's/^Version: //p' "$stage/DEBIAN/control")
deb=$dir/zarvik_${version}_${architecture}.deb
rm -f "$deb"
dpkg-deb --root-owner-group --build "$stage" "$deb" >&2
echo "$deb"
