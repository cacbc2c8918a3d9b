#!/usr/bin/env bash
# state_folder.sh <unpacked root>: what the server package's postinst runs
# at install, in a root of the test's own: systemd-sysusers makes the user
# of the package's sysusers.d file and systemd-tmpfiles the state folder of
# its tmpfiles.d file, which must then be the user's alone (0700), so that
# the admin commands can make the store before the service's first start.
# Exits 77 (skipped) when the systemd tools are not installed.
set -euo pipefail
root=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in systemd-sysusers systemd-tmpfiles; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (Debian package systemd)"; exit 77; }
done
sysusers=$(find "$root" -path '*/sysusers.d/pendencias.conf' | head -1)
tmpfiles=$(find "$root" -path '*/tmpfiles.d/pendencias.conf' | head -1)
[ -n "$sysusers" ] && [ -n "$tmpfiles" ] || fail "no sysusers.d or tmpfiles.d file in $root"
system=$(mktemp -d /tmp/pm-state-XXXXXX)
trap 'rm -rf "$system"' EXIT
mkdir -p "$system/etc" "$system/var/lib"
systemd-sysusers --root="$system" "$sysusers" || fail "systemd-sysusers refused $sysusers"
systemd-tmpfiles --create --root="$system" "$tmpfiles" || fail "systemd-tmpfiles refused $tmpfiles"
user=$(grep '^pendencias:' "$system/etc/passwd" | cut -d: -f3)
group=$(grep '^pendencias:' "$system/etc/group" | cut -d: -f3)
[ -n "$user" ] && [ -n "$group" ] || fail "no user or group pendencias made"
shown=$(stat -c '%a %u:%g' "$system/var/lib/pendencias")
[ "$shown" = "700 $user:$group" ] || fail "/var/lib/pendencias is $shown, not 700 $user:$group"
echo "/var/lib/pendencias: mode 700, owned by pendencias ($user:$group)"
