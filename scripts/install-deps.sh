#!/usr/bin/env bash
# Installs every system package the build, the tests and the program need.
# Idempotent: when everything is present it returns without touching apt.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config python3 git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (make fuzz): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # foundation
  zlib1g-dev libzip-dev libjsoncpp-dev libglm-dev libboost-dev locales
  # document model
  libtinyxml2-dev
  # media asset registry
  libsqlite3-dev
  # HTTP
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl
  # cookie domains: the Public Suffix List and its library
  libpsl-dev publicsuffix
  # image codecs
  libpng-dev libjpeg62-turbo-dev libgif-dev
  # graphics: OpenGL through EGL on Mesa (llvmpipe headless), Qt 6 windows
  libegl-dev libgl-dev libgles-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri libglu1-mesa-dev libx11-dev
  qt6-base-dev libqt6opengl6-dev xvfb xauth
  # desktop integration: the link schemes' handler (xdg-mime) and the desktop entries' cache
  xdg-utils desktop-file-utils
  # widget tests: offscreen platform plugin, a fixed font for stable text metrics, a private session bus
  qt6-qpa-plugins fonts-dejavu-core dbus-daemon
  libimgui-dev
  # text: FreeType and HarfBuzz, the default and test fonts, fontTools for the generated test fonts
  libfreetype-dev libharfbuzz-dev fonts-croscore fonts-dejavu-core python3-fonttools
  # text layout: bidirectional text, line breaking, outline union; fallback fonts for its tests
  libfribidi-dev libunibreak-dev libpolyclipping-dev fonts-noto-core fonts-droid-fallback
  # camera capture and sound
  libv4l-dev libpulse-dev
  # movies: playback and recording (ffmpeg itself only for the encoder benchmark)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libx264-dev libx265-dev
  libresample1-dev ffmpeg
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi

# A comma-decimal locale, so that tests can prove number formatting ignores the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  echo "install-deps: generating de_DE.UTF-8"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi

# Optional: the Unicode 13.0 data that foundation/UnicodeTables.cpp is generated from
# (foundation/tools/gen_unicode_tables.py). Only needed to regenerate or check those tables,
# so the normal build leaves it out: LORIMO_UNICODE_DATA=1 bash scripts/install-deps.sh
if [ "${LORIMO_UNICODE_DATA:-0}" = "1" ]; then
  UNICODE_DIR="$(cd "$(dirname "$0")/.." && pwd)/third_party/unicode-data"
  if [ ! -d "$UNICODE_DIR/node_modules/@unicode/unicode-13.0.0" ] ||
     [ ! -d "$UNICODE_DIR/node_modules/unicode-property-value-aliases-ecmascript" ]; then
    # Any Node.js with npm does (some machines carry one that ships npm inside "nodejs").
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
      $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
      DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
    fi
    echo "install-deps: installing the Unicode 13.0 data into $UNICODE_DIR"
    mkdir -p "$UNICODE_DIR"
    npm install --prefix "$UNICODE_DIR" --no-save --no-audit --no-fund --ignore-scripts \
      @unicode/unicode-13.0.0@2.0.7 unicode-property-value-aliases-ecmascript@2.2.1 >/dev/null
  fi
fi
