#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Runs apt-get only when something is missing; uses sudo when not root.
#   --server  also the Firebird server (firebird3.0-server) that the tests of several
#             workstations run against; it listens on localhost only, as Debian configures it
#   --bench   also the benchmark library (libbenchmark-dev), for -DVALDOR_BUILD_BENCH=ON
# Everything missing is installed by one apt-get call: each call reads the package lists again.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-ibase qt6-translations-l10n
      firebird3.0-server-core libfbclient2 firebird-dev libgtest-dev
      libqt6svg6 xvfb xauth fonts-dejavu-core lld libxlsxwriter-dev poppler-utils unzip locales
      # libxlsxwriter links zlib (its pkg-config file says -lz) but its -dev package does not bring it
      zlib1g-dev
      # the chart of the years ("Динамика") and its SVG file; Qt Charts' CMake files need Qt OpenGL's
      qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
      libcurl4-openssl-dev
      # the screen reader's walk in the tests: a session bus, the AT-SPI bus and its Python binding
      dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0)
server=firebird3.0-server
for option in "$@"; do
  case "$option" in
    --server) pkgs+=("$server") ;;
    --bench) pkgs+=(libbenchmark-dev) ;;
    *) echo "setup: unknown option $option" >&2; exit 2 ;;
  esac
done
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# The Russian locale users run the program under; the tests start it there too.
russian() { locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; }
make_russian() {
  russian || $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8 ||
    echo "setup: the locale ru_RU.UTF-8 could not be generated; the tests that need it will skip" >&2
}
if [ ${#missing[@]} -eq 0 ]; then
  make_russian
  exit 0
fi
install() {
  echo "Installing: $*"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$@"
}
$SUDO apt-get update -qq
if ! install "${missing[@]}"; then
  # Without the server the tests of several workstations skip and say why; nothing else needs
  # it, so the rest is installed without it.
  rest=()
  for p in "${missing[@]}"; do
    [ "$p" = "$server" ] || rest+=("$p")
  done
  [ ${#rest[@]} -lt ${#missing[@]} ] || exit 1
  echo "setup: $server could not be installed; the tests of several workstations will skip" >&2
  [ ${#rest[@]} -eq 0 ] || install "${rest[@]}"
fi
make_russian
