#!/usr/bin/env bash
# Puts cpp-httplib's full single-file header into third_party/cpp-httplib/httplib.h, taken from
# Debian's source package of the installed library version (its patches applied). Debian ships
# the library compiled, which ThreadSanitizer cannot see into; the tsan build compiles the test
# server from this header instead, so that its threads are instrumented like ours.
# Leaves the system's apt configuration alone: the source index lives in a temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEST="$ROOT/third_party/cpp-httplib"
VERSION="$(dpkg-query -W -f='${Version}' libcpp-httplib-dev)"
if [ -f "$DEST/httplib.h" ] && [ "$(cat "$DEST/VERSION" 2>/dev/null)" = "$VERSION" ]; then
  exit 0
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/lists/partial" "$WORK/parts" "$WORK/src"
SUITE="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
cat > "$WORK/parts/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SUITE $SUITE-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $SUITE-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/parts"
          -o "Dir::State::Lists=$WORK/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
echo "fetch-httplib-header: fetching the source of cpp-httplib $VERSION"
apt-get "${APT_OPTS[@]}" -qq update >/dev/null 2>&1 || true
(cd "$WORK/src" && apt-get "${APT_OPTS[@]}" -qq source --download-only "cpp-httplib=$VERSION" >/dev/null)
dpkg-source --no-check -x "$WORK"/src/cpp-httplib_*.dsc "$WORK/src/tree" >/dev/null
mkdir -p "$DEST"
cp "$WORK/src/tree/httplib.h" "$WORK/src/tree/LICENSE" "$DEST/"
echo "$VERSION" > "$DEST/VERSION"
