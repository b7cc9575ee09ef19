#!/usr/bin/env bash
# Starts and stops the Firebird 3 server (Debian's firebird3.0-server) that the server tests use,
# on 127.0.0.1 only. A server already listening there is used and left running.
#   firebird-server.sh start STATE_FILE   writes host, port and SYSDBA password, or why tests skip
#   firebird-server.sh stop STATE_FILE    stops the server this script started
set -uo pipefail
action=${1:-}
state=${2:-}
[ -n "$action" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE_FILE" >&2; exit 2; }
conf=/etc/firebird/3.0/firebird.conf
port=3050

skip() {
  printf 'skip=%s\n' "$1" > "$state"
  echo "firebird-server: $1" >&2
  exit 0
}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

case "$action" in
start)
  rm -f "$state"
  [ -x /usr/sbin/firebird ] || skip "the package firebird3.0-server is not installed (scripts/setup.sh --server installs it)"
  [ "$(id -u)" -eq 0 ] || skip "starting the Firebird server and reading its SYSDBA password need root"
  [ -r /etc/firebird/3.0/SYSDBA.password ] || skip "no /etc/firebird/3.0/SYSDBA.password"
  # shellcheck disable=SC1091
  . /etc/firebird/3.0/SYSDBA.password
  [ -n "${ISC_PASSWORD:-}" ] || skip "no SYSDBA password in /etc/firebird/3.0/SYSDBA.password"
  bind=$(sed -n 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*\([^[:space:]#]*\).*/\1/p' "$conf" | tail -1)
  case "$bind" in
    localhost|127.0.0.1) ;;
    *) skip "$conf must bind the server to localhost (RemoteBindAddress = localhost), found '${bind:-all addresses}'" ;;
  esac
  started=0 pid=
  if ! listening; then
    mkdir -p /run/firebird3.0
    setsid /usr/sbin/firebird </dev/null >/dev/null 2>&1 &
    pid=$!
    started=1
    for _ in $(seq 1 100); do
      listening && break
      sleep 0.1
    done
    listening || { kill "$pid" 2>/dev/null; skip "the Firebird server did not start listening on 127.0.0.1:$port"; }
  fi
  printf 'host=127.0.0.1\nport=%s\npassword=%s\nstarted=%s\npid=%s\n' "$port" "$ISC_PASSWORD" "$started" "$pid" > "$state"
  chmod 600 "$state"
  ;;
stop)
  [ -f "$state" ] || exit 0
  pid=$(sed -n 's/^pid=//p' "$state")
  if [ "$(sed -n 's/^started=//p' "$state")" = 1 ] && [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$state"
  ;;
*)
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
  ;;
esac
