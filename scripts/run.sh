#!/usr/bin/env bash
# The main job: installs what is missing, builds, makes a fresh demo
# database under var/demo, starts the application server on a loopback port
# and opens "Pendências de Manifestação" in the host client.
#
# With a display the host's login dialog asks for the demo operator's
# password. Without one the host runs on Qt's offscreen platform, logs in by
# itself and renders the screen into var/demo/screen.png instead, so the
# whole path is still proven.
#
# The demo operator is "demo". Its password is made up on the first run and
# kept in var/demo/operator-password (mode 0600), or taken from
# PM_DEMO_PASSWORD. It is never printed. Set PM_BUILD_DIR to build elsewhere.
#
# The server speaks TLS with a certificate the demo makes for itself on its
# first run (var/demo/server.pem, its key var/demo/server.key, mode 0600);
# the host's settings (var/demo/host.ini) pin its SHA-256 fingerprint.
#
# The server and the host stop with this script, however it ends.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${PM_BUILD_DIR:-$root/build}
demo=$root/var/demo
db=$demo/pendencias.db
password_file=$demo/operator-password

say() { printf 'run.sh: %s\n' "$*"; }
die() {
  printf 'run.sh: error: %s\n' "$*" >&2
  exit 1
}

# Ends a background process we started: politely, then for good after 5 s.
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
server_pid=
host_pid=
# Set before anything starts, so that no way out leaves a process behind.
trap 'stop "$host_pid"; stop "$server_pid"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

"$root/scripts/install-deps.sh"
say "building in $build"
"$root/scripts/build.sh" "$build"
server=$build/bin/pendencias-server
host=$build/bin/pendencias-host
[ -x "$server" ] || die "$server was not built"
[ -x "$host" ] || die "$host was not built"

mkdir -p "$demo"
chmod 700 "$demo"
if [ -n "${PM_DEMO_PASSWORD:-}" ]; then
  password=$PM_DEMO_PASSWORD
  password_source="the password in PM_DEMO_PASSWORD"
  say "demo operator password: taken from PM_DEMO_PASSWORD"
else
  if [ ! -s "$password_file" ]; then
    (umask 077 && head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16 >"$password_file")
    say "made a password for the demo operator"
  fi
  chmod 600 "$password_file"
  password=$(cat "$password_file")
  password_source="the password in $password_file"
  say "demo operator password: in $password_file (you need it to log in and to conclude)"
fi
[ -n "$password" ] || die "the demo operator's password is empty"

# A fresh demo every run: its closing day is today.
rm -f "$db" "$db-wal" "$db-shm"
"$server" init --db "$db" >/dev/null || die "could not create the demo database $db"
printf '%s\n' "$password" | "$server" seed-demo --db "$db" --operator demo >/dev/null ||
  die "could not fill the demo database $db"
say "demo database: $db"

pin=$("$root/scripts/make-certificate.sh" "$demo" localhost 127.0.0.1) ||
  die "could not make the demo's TLS certificate in $demo"
say "TLS certificate: $demo/server.pem (SHA-256 $pin)"

server_out=$demo/server.out
server_log=$demo/server.log
"$server" serve --db "$db" --listen 127.0.0.1 --port 0 \
  --certificate "$demo/server.pem" --private-key "$demo/server.key" >"$server_out" 2>"$server_log" &
server_pid=$!

port=
for _ in $(seq 150); do
  port=$(sed -n 's/^listening on .*:\([0-9][0-9]*\)$/\1/p' "$server_out")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || die "the server stopped: $(tail -n 5 "$server_log")"
  sleep 0.1
done
[ -n "$port" ] || die "the server did not start listening within 15 s (see $server_log)"
say "server listening on 127.0.0.1:$port (log: $server_log)"

config=$demo/host.ini
cat >"$config" <<INI
[server]
host = 127.0.0.1
port = $port
pin-sha256 = $pin

[operator]
login = demo
INI

# The host runs in the background and the script waits for it: a signal to
# the script is then taken at once, and ends the host with the server.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  say "opening the host client: log in as \"demo\" with $password_source"
  "$host" --config "$config" --open-on-start &
  host_pid=$!
  status=0
  wait "$host_pid" || status=$?
  [ "$status" -eq 0 ] || die "the host client ended with status $status (its messages are above)"
else
  png=$demo/screen.png
  say "no DISPLAY: running the host offscreen and rendering the screen to $png"
  rm -f "$png" "$demo"/screen-dialog*.png
  printf '%s\n' "$password" |
    QT_QPA_PLATFORM=offscreen "$host" --config "$config" --password-stdin --render-png "$png" &
  host_pid=$!
  wait "$host_pid" || die "the host could not render the screen"
  say "rendered: $png (dialogs: $(ls "$demo"/screen-dialog*.png 2>/dev/null | tr '\n' ' '))"
fi
