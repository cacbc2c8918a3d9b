#!/usr/bin/env bash
# installed_programs.sh <unpacked root> <version> <kind...>: the installed
# programs run from the unpacked root with its libraries alone and the
# example settings: the server makes and serves a store in a temporary
# folder with /etc/pendencias/server.ini, over TLS, and (desktop) the host,
# with /etc/xdg/pendencias/host.ini pointed at that server and pinning its
# certificate, finds the installed module and renders the screen.
set -euo pipefail
root=$1 version=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }
# Where the build's prefix put them (/usr unless told otherwise).
installed() { find "$root" -path "*/$1" -type f | head -1; }
server=$(installed bin/pendencias-server)
host=$(installed bin/pendencias-host)
config=$(installed etc/pendencias/server.ini)
[ -n "$server" ] && [ -n "$config" ] || fail "no pendencias-server or server.ini in $root"
work=$(mktemp -d /tmp/pm-installed-XXXXXX)
serve_pid=
cleanup() {
  [ -z "$serve_pid" ] || kill "$serve_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Every library of ours is the unpacked one, none is missing.
check_libraries() {
  local libraries
  libraries=$(ldd "$1")
  ! grep -q 'not found' <<<"$libraries" || fail "$1 misses libraries: $libraries"
  grep 'libplatform_base' <<<"$libraries" | grep -q "$root/" || fail "$1 does not load its own libraries: $libraries"
}
check_libraries "$server"
[ "$("$server" --version)" = "pendencias-server $version" ] || fail "pendencias-server --version: $("$server" --version)"
[ -n "$(installed share/pendencias-server/schemas/nfe/distDFeInt_v1.01.xsd)" ] || fail "the schemas are not installed in $root"

db=$work/store/pendencias.db
mkdir -p "$work/store"
"$server" init --config "$config" --db "$db" --password-iterations 1000 >/dev/null
echo "demo-senha" | "$server" seed-demo --config "$config" --db "$db" >/dev/null
# A certificate of its own in place of the one the package's postinst makes
# in /etc, which this test does not run.
(umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null) ||
  fail "openssl could not make the test's certificate"
pin=$(openssl x509 -in "$work/server.pem" -noout -fingerprint -sha256 | cut -d= -f2)
# The example config's own address, but a port of the system's choosing, so
# that no other server on this machine is in the way.
"$server" serve --config "$config" --db "$db" --port 0 --certificate "$work/server.pem" \
  --private-key "$work/server.key" >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$work/serve.out" && break
  kill -0 "$serve_pid" 2>/dev/null || fail "the installed server did not start: $(cat "$work/serve.err")"
  sleep 0.1
done
line=$(head -1 "$work/serve.out")
[[ $line == "listening on 127.0.0.1:"* ]] || fail "the installed server did not listen as configured: $line"
port=${line##*:}
echo "the installed server: $line"

if [[ " $* " == *" desktop "* ]]; then
  check_libraries "$host"
  [ "$("$host" --version)" = "pendencias-host $version" ] || fail "pendencias-host --version: $("$host" --version)"
  sed -e "s/^port = .*/port = $port/" -e "s/^; pin-sha256 = .*/pin-sha256 = $pin/" \
    "$(installed etc/xdg/pendencias/host.ini)" >"$work/host.ini"
  grep -q "^pin-sha256 = $pin" "$work/host.ini" || fail "the example host.ini has no place for the pin"
  printf '[operator]\nlogin = demo\n' >>"$work/host.ini"
  echo "demo-senha" | QT_QPA_PLATFORM=offscreen timeout 60 "$host" --config "$work/host.ini" --password-stdin \
    --render-png "$work/screen.png" >"$work/host.out" 2>&1 || fail "the installed host failed: $(cat "$work/host.out")"
  [ -s "$work/screen.png" ] || fail "the installed host rendered nothing: $(cat "$work/host.out")"
  echo "the installed host rendered the screen from the installed module"
fi

kill -TERM "$serve_pid"
status=0
wait "$serve_pid" || status=$?
serve_pid=
[ "$status" -eq 0 ] || fail "the installed server exited with $status on SIGTERM: $(cat "$work/serve.err")"
