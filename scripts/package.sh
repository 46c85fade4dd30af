#!/usr/bin/env bash
# Builds the Debian package build-release/ombravel_<version>_amd64.deb from a Release build
# (in build-release/, with Debian's hardening flags), then checks it with lintian and its
# desktop entry and AppStream metainfo with their validators. Any error fails the run.
# The version is the project version in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project(ombravel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
app_id=com.tolvanderik.ombravel
maintainer=${OMBRAVEL_MAINTAINER:-"Ombravel developers <developers@ombravel.example>"}
out=build-release
deb=$out/ombravel_${version}_amd64.deb

echo "== the interface bundle and the Release program"
(cd ui && npm run --silent build)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out" --parallel "$(nproc)" --target ombravel

echo "== the package tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Laid out as Debian's own tools expect: the package's files in debian/<package> of a source tree.
source=$work/source
stage=$source/debian/ombravel
doc=$stage/usr/share/doc/ombravel
install -d "$stage/usr/bin" "$stage/usr/share/applications" "$stage/usr/share/metainfo" \
  "$stage/usr/share/man/man1" "$doc"
# Stripped as Debian's own packages are: no symbols, no comments, no build notes.
install -m 755 "$out/host/ombravel" "$stage/usr/bin/ombravel"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage/usr/bin/ombravel"
install -m 644 packaging/$app_id.desktop "$stage/usr/share/applications/"
# The GNOME Shell extension that tells the program which one is in front; the user switches it on.
extension=$stage/usr/share/gnome-shell/extensions/front-program@ombravel.tolvanderik.com
install -d "$extension"
install -m 644 packaging/gnome-shell-extension/metadata.json packaging/gnome-shell-extension/extension.js "$extension/"
release_date=$(git log -1 --format=%cs 2>/dev/null || date -u +%F)
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$release_date/" packaging/$app_id.metainfo.xml.in \
  > "$stage/usr/share/metainfo/$app_id.metainfo.xml"
sed "s/@VERSION@/$version/" packaging/ombravel.1 | gzip -9n > "$stage/usr/share/man/man1/ombravel.1.gz"

# The tray's symbolic icons (the index beside them is for the build folder only).
install -d "$stage/usr/share/icons/hicolor/scalable/status"
install -m 644 packaging/icons/hicolor/scalable/status/*.svg "$stage/usr/share/icons/hicolor/scalable/status/"

# The icon at the usual sizes, from the largest picture there is (256 pixels; there is no
# vector drawing of it, so there is no scalable icon and 512 is enlarged from 256).
for size in 16 22 24 32 48 64 128 256 512; do
  folder=$stage/usr/share/icons/hicolor/${size}x${size}/apps
  install -d "$folder"
  convert ui/assets/public/icon.png -strip -filter Lanczos -resize "${size}x${size}" -depth 8 \
    "PNG32:$folder/$app_id.png"
done

# The typefaces' licences, as the interface bundle carries them, and the notices.
install -m 644 ui/dist/fonts/*-LICENSE.txt "$doc/"
{
  cat packaging/copyright
  # What the interface bundle takes from other projects, found through its source maps.
  (cd ui && npx vite build --sourcemap --outDir "$work/bundle" --emptyOutDir --logLevel error >/dev/null)
  node packaging/bundled-notices.mjs "$work/bundle" ui/node_modules
} > "$doc/copyright"
chmod 644 "$doc/copyright"
date_rfc=$(date -R -d "$release_date")
printf 'ombravel (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$date_rfc" | gzip -9n > "$doc/changelog.gz"

echo "== control data: dependencies from the program's own libraries"
sed -e "s/@MAINTAINER@/$maintainer/" packaging/control > "$source/debian/control"
zcat "$doc/changelog.gz" > "$source/debian/changelog"
mkdir -p "$stage/DEBIAN"
(cd "$source" && dpkg-shlibdeps -Tdebian/substvars debian/ombravel/usr/bin/ombravel &&
  dpkg-gencontrol -Pdebian/ombravel -Tdebian/substvars)
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k 2) > "$stage/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
dpkg-deb --field "$deb" Package Version Depends

echo "== checks"
desktop-file-validate "$stage/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$stage/usr/share/metainfo/$app_id.metainfo.xml"
# Errors fail the run; warnings are printed for a person to read.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$root/$deb"
