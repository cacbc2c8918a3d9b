#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any is missing. Safe to run again.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libxlsxwriter-dev libsqlite3-dev libpq-dev postgresql-15 libssl-dev openssl libmsgpack-cxx-dev libasio-dev libcli11-dev
  libcurl4-openssl-dev libxml2-dev zlib1g-dev libxmlsec1-dev xmlsec1 libxml2-utils
  libhowardhinnant-date-dev clang-format-14 libjemalloc-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  fonts-wine fonts-liberation
  clang libclang-rt-14-dev
  python3 python3-msgpack tzdata
  xvfb xauth
  sudo
  libreoffice-calc-nogui
  dpkg-dev file systemd lintian
  haproxy
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The users' regional settings are Brazilian; tests read them from a real locale.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  localedef_cmd=(localedef -i pt_BR -f UTF-8 pt_BR.UTF-8)
  [ "$(id -u)" -eq 0 ] || localedef_cmd=(sudo "${localedef_cmd[@]}")
  "${localedef_cmd[@]}" || echo "warning: could not generate the pt_BR.UTF-8 locale" >&2
fi
