#!/usr/bin/env bash
# build_packages.sh <build folder> <work folder> <kind...>: makes the Debian
# packages of the build with cpack, checks what each declares and holds, and
# unpacks them all into <work folder>/unpacked, as dpkg would install them.
set -euo pipefail
build=$1 work=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/unpacked"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the packages"; }

# What each package must declare: a library dependency found by
# dpkg-shlibdeps, and its settings file as a conffile.
declare -A needs=([server]="libsqlite3-0" [desktop]="libqt6widgets6")
declare -A conffile=([server]="etc/pendencias/server.ini" [desktop]="etc/xdg/pendencias/host.ini")
for kind in "$@"; do
  deb=$(ls "$work/packages"/pendencias-"$kind"_*.deb 2>/dev/null) || fail "no pendencias-$kind package was built"
  depends=$(dpkg-deb --field "$deb" Depends)
  [[ $depends == *"${needs[$kind]}"* ]] || fail "pendencias-$kind does not depend on ${needs[$kind]}: $depends"
  # Each control member is read whole before it is searched: grep -q would
  # stop at the first match, and tar, still writing, would end on SIGPIPE,
  # which pipefail turns into a missing member.
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles) || control=""
  grep -q "/${conffile[$kind]}\$" <<<"$control" ||
    fail "pendencias-$kind does not keep ${conffile[$kind]} as a conffile"
  dpkg-deb -x "$deb" "$work/unpacked"
  echo "pendencias-$kind: Depends: $depends"
done
if [[ " $* " == *" server "* ]]; then
  members=$(dpkg-deb --ctrl-tarfile "$work/packages"/pendencias-server_*.deb | tar -t) || members=""
  grep -qx './postinst' <<<"$members" ||
    fail "pendencias-server has no postinst to make its system user"
fi
