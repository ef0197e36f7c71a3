#!/usr/bin/env bash
# Builds the Debian package from a finished build: make-deb.sh BUILD ARCH [OUTDIR]
#   BUILD   a configured and built build folder (the native one, or a cross build's)
#   ARCH    the Debian architecture its programs are for (amd64, arm64, ...)
#   OUTDIR  where kelvarin_VERSION_ARCH.deb goes (default: BUILD)
# The build's install tree under /usr becomes the package, with stripped programs,
# compressed manual pages, the copyright and changelog files, and dependencies computed
# from the programs' shared libraries by dpkg-shlibdeps (which needs the libraries'
# packages of ARCH installed, as a cross build's multiarch packages are).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
arch=$2
outdir=$(mkdir -p "${3:-$build}" && cd "${3:-$build}" && pwd)

version=$(sed -n 's/^project(Kelvarin VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")
[ -n "$version" ] || { echo "make-deb: no version in CMakeLists.txt" >&2; exit 1; }
# Another architecture's programs are stripped by its own binutils; dpkg-architecture
# checks the compiler named in CC against the architecture it is told.
strip=strip
compiler=${CC:-cc}
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  gnu_type=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  strip="$gnu_type-strip"
  compiler="$gnu_type-gcc"
fi
command -v "$strip" >/dev/null || { echo "make-deb: $strip is missing" >&2; exit 1; }

# The tree is laid out where dpkg-shlibdeps expects a package's files: debian/PACKAGE of a
# source folder with a control file.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/src/debian/kelvarin"
mkdir -p "$root/DEBIAN"
printf 'Source: kelvarin\n\nPackage: kelvarin\nArchitecture: any\n' >"$work/src/debian/control"
umask 022
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
for content in Kelvarin.mp3 data 3d; do
  [ -e "$root/usr/share/kelvarin/$content" ] || {
    echo "make-deb: the build has no show content ($content): build with KELVARIN_CONTENT=ON," \
         "or copy a build's Kelvarin.mp3, data and 3d/ into the show folder of a cross build" >&2
    exit 1
  }
done

# Debian's rules: stripped programs, manual pages compressed without time stamps, plain
# permissions whatever the builder's umask was.
for program in "$root"/usr/bin/*; do
  "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
done
find "$root/usr/share/man" -type f -exec gzip -9n {} +
doc="$root/usr/share/doc/kelvarin"
mkdir -p "$doc"
cp "$here/debian/copyright" "$doc/copyright"
gzip -9nc "$here/debian/changelog" >"$doc/changelog.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$here/debian/lintian-overrides" "$root/usr/share/lintian/overrides/kelvarin"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*

# Statically linked programs have no libraries to depend on.
dynamic=()
for program in "$root"/usr/bin/*; do
  readelf -d "$program" 2>/dev/null | grep -q '(NEEDED)' && dynamic+=("debian/kelvarin/usr/bin/${program##*/}")
done
depends=$(cd "$work/src" && CC=$compiler dpkg-architecture -a"$arch" -c dpkg-shlibdeps -O "${dynamic[@]}" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size=$(du -sk --apparent-size "$root/usr" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
    -e "s/@DEPENDS@/$depends/" "$here/debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$outdir/kelvarin_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
