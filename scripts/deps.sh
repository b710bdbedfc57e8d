#!/bin/sh
# Installs the Debian packages Brickwell needs to build, run and test, when any is missing.
# Usage: scripts/deps.sh [play|test|web]
set -e
# lld links the release game with the functions a session runs laid out together (see README).
PKGS="build-essential cmake pkg-config lld libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev nlohmann-json3-dev fonts-dejavu-core"
# The web build: Emscripten, dpkg-dev for unpacking Debian's SDL sources, fontTools for the
# typeface's cut-down copy, brotli for the site's compressed copies.
WEB_PKGS="emscripten dpkg-dev python3 python3-fonttools brotli"
if [ "$1" = "test" ]; then
  # The sanitizer runtimes of g++ (libasan8, libubsan1) come with build-essential.
  PKGS="$PKGS libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth clang libclang-rt-14-dev xdotool x11-apps x11-utils netpbm"
  # The browser test plays the web build in Chromium, driven from Node.
  PKGS="$PKGS $WEB_PKGS chromium"
fi
if [ "$1" = "web" ]; then
  PKGS="$PKGS $WEB_PKGS"
fi
# Node and npm may come from elsewhere than Debian (some nodejs packages bring npm along).
if [ "$1" = "test" ] || [ "$1" = "web" ]; then
  command -v node >/dev/null 2>&1 || PKGS="$PKGS nodejs"
  command -v npm >/dev/null 2>&1 || PKGS="$PKGS npm"
fi
MISSING=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    MISSING="$MISSING $p"
  fi
done
[ -z "$MISSING" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages:$MISSING"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || apt-get update
  apt-get install -y -qq $MISSING >/dev/null || apt-get install -y $MISSING
else
  echo "Brickwell needs these Debian packages. Install them with:"
  echo "  sudo apt-get install -y$MISSING"
  exit 1
fi
