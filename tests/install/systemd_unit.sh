#!/usr/bin/env bash
# systemd_unit.sh <unpacked root>: systemd-analyze verify accepts the
# installed unit. The unit names its programs at their installed place, which
# is in the unpacked root here, so a copy naming them there is verified.
set -euo pipefail
root=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed (Debian package systemd); the unit was not verified"
  exit 77
fi
unit=$(find "$root" -name pendencias-server.service -path '*/systemd/system/*')
[ -n "$unit" ] || { echo "FAIL: no pendencias-server.service in $root" >&2; exit 1; }
copy=$(mktemp -d /tmp/pm-unit-XXXXXX)
trap 'rm -rf "$copy"' EXIT
sed "s#=/usr/#=$root/usr/#g" "$unit" >"$copy/pendencias-server.service"
out=$(systemd-analyze verify "$copy/pendencias-server.service" 2>&1) || { echo "$out" >&2; exit 1; }
# verify passes units with unknown settings, saying so: nothing may be said.
[ -z "$out" ] || { echo "FAIL: systemd-analyze verify: $out" >&2; exit 1; }
grep -q '^User=pendencias$' "$unit" && grep -q '^StateDirectory=pendencias$' "$unit" ||
  { echo "FAIL: the unit does not run as pendencias with its StateDirectory" >&2; exit 1; }
echo "systemd-analyze verify: $unit accepted"
