#!/usr/bin/env bash
# Builds the Debian package dist/valdor2tp_<version>_<arch>.deb with CPack, in a build folder of
# its own (build-package), and checks its menu entry. Install it with
#   sudo apt install ./dist/valdor2tp_*.deb
# Installs what building it needs with apt-get (through sudo when not root) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# dpkg-shlibdeps (dpkg-dev) and file compute the package's dependencies; rsvg-convert draws the
# icon's PNG sizes; desktop-file-validate checks the menu entry.
pkgs=(dpkg-dev file librsvg2-bin desktop-file-utils)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

desktop-file-validate packaging/valdor2tp.desktop

cmake -S . -B build-package -G Ninja -DVALDOR_BUILD_TESTS=OFF -DVALDOR_PACKAGE=ON "$@"
cmake --build build-package
(cd build-package && cpack -B "$PWD/cpack")
mkdir -p dist
deb=$(ls -t build-package/cpack/valdor2tp_*.deb | head -1)
cp -f "$deb" dist/
echo "Package: dist/$(basename "$deb")"
dpkg-deb -f "dist/$(basename "$deb")" Depends
