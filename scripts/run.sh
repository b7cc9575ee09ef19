#!/usr/bin/env bash
# Builds everything, prepares the program folder (outside the build tree) and starts the program.
# The folder is $VALDOR_HOME, by default ~/Valdor2TP. An existing working database there is
# never replaced; a rebuilt reference database is delivered as 2TP_SERVICE.FDB.new, which the
# program installs at its next start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
dest="${VALDOR_HOME:-$HOME/Valdor2TP}"
mkdir -p "$dest"
cp -f build/src/app/valdor2tp "$dest/valdor2tp.new" && mv -f "$dest/valdor2tp.new" "$dest/valdor2tp"
[ -f "$dest/2TP_DATA.FDB" ] || cp build/db/2TP_DATA.FDB "$dest/2TP_DATA.FDB"
if [ ! -f "$dest/2TP_SERVICE.FDB" ]; then
  cp build/db/2TP_SERVICE.FDB "$dest/2TP_SERVICE.FDB"
  cp build/db/2TP_SERVICE.FDB.sha1 "$dest/.service.sha1"
elif ! cmp -s build/db/2TP_SERVICE.FDB.sha1 "$dest/.service.sha1"; then
  cp build/db/2TP_SERVICE.FDB "$dest/2TP_SERVICE.FDB.new"
  cp build/db/2TP_SERVICE.FDB.sha1 "$dest/.service.sha1"
fi
echo "Program folder: $dest"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$dest/valdor2tp"
fi
exec "$dest/valdor2tp"
