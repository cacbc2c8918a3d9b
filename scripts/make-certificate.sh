#!/usr/bin/env bash
# Makes a self-signed TLS certificate for the application server, once:
# DIR/server.pem and DIR/server.key (mode 0600), an EC P-256 key, valid for
# 825 days for the host names and addresses given (default: localhost and
# 127.0.0.1). Prints the certificate's SHA-256 fingerprint, the value a
# host pins with pin-sha256 in its host.ini (docs/protocol.md). A
# certificate already there is kept.
#
#   scripts/make-certificate.sh DIR [HOST...]
set -euo pipefail

dir=${1:?usage: make-certificate.sh DIR [HOST...]}
shift
hosts=("$@")
((${#hosts[@]})) || hosts=(localhost 127.0.0.1)
certificate=$dir/server.pem
key=$dir/server.key

if [ ! -s "$certificate" ] || [ ! -s "$key" ]; then
  names=()
  for host in "${hosts[@]}"; do
    if [[ $host =~ ^[0-9.]+$ || $host == *:* ]]; then names+=("IP:$host"); else names+=("DNS:$host"); fi
  done
  mkdir -p "$dir"
  san=$(IFS=,; echo "${names[*]}")
  (umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 825 \
    -subj "/CN=${hosts[0]}" -addext "subjectAltName=$san" -keyout "$key" -out "$certificate" 2>/dev/null) ||
    { echo "make-certificate.sh: openssl could not make $certificate" >&2; exit 1; }
fi
chmod 600 "$key"
chmod 644 "$certificate"
openssl x509 -in "$certificate" -noout -fingerprint -sha256 | sed 's/^[^=]*=//'
