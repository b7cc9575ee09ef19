#!/bin/sh
# Runs walk.py in a D-Bus session of its own on a virtual display; status 77 when either cannot
# be had. The AT-SPI bus is started by the session bus when the program's bridge asks for it.
#   run-walk.sh PROGRAM
here=$(dirname "$0")
command -v dbus-run-session >/dev/null || { echo "skipped: dbus-run-session is missing (package dbus-daemon)"; exit 77; }
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run is missing (package xvfb)"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: the AT-SPI bus is missing (package at-spi2-core)"; exit 77; }
dbus-run-session -- true 2>/dev/null || { echo "skipped: a D-Bus session bus cannot be started here"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- /usr/bin/python3 "$here/walk.py" "$1"
