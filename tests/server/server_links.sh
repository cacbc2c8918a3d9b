#!/usr/bin/env bash
# server_links.sh <program>: checks that a server program carries none of the
# desktop's component and dataset model. Of our own libraries (those beside
# the program) it may load libplatform_base.so alone, and neither the program
# (its whole symbol table, where the code linked into it shows) nor any
# library it loads may define or use components, their class registry,
# layout values or datasets: the server would build a registry it never uses.
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; failed=1; }
failed=0
[[ -x $program ]] || { echo "FAIL: no program at $program" >&2; exit 1; }
folder=$(cd "$(dirname "$program")" && pwd)

# ldd's lines: "name => path (address)", "name (address)" for the loader and
# the vDSO, "name => not found" for a library it could not resolve.
loaded=$(ldd "$program")
missing=$(awk '/=> not found/ { print $1 }' <<<"$loaded")
[[ -z $missing ]] || fail "$program loads libraries that cannot be found: $missing"
libraries=$(awk '$2 == "=>" && $3 ~ /^\// { print $3 }' <<<"$loaded")
for library in $libraries; do
  if [[ $(dirname "$library") == "$folder" && $(basename "$library") != libplatform_base.so ]]; then
    fail "$program loads $(basename "$library"), one of our libraries other than libplatform_base.so"
  fi
done
grep -Fqx "$folder/libplatform_base.so" <<<"$libraries" || fail "$program does not load $folder/libplatform_base.so"

model='\b(TComponent|TClassInfo|TClassInfoBuilder|TClassRegistry|TClassRegistration|TLayoutValue|TLayoutContext|'
model+='WaitPump|TClientDataSet|TDataSource|TDataLink|TField|TStringField|TIntegerField|TFloatField|'
model+='TDateTimeField|TSortKey)\b'
check_symbols() {  # <file> <nm options>
  local symbols found
  symbols=$(nm "${@:2}" "$1" 2>&1) || { fail "nm could not read $1: $symbols"; return; }
  [[ $symbols == *[![:space:]]* && $symbols != *"no symbols"* ]] || { fail "$1 has no symbols to check"; return; }
  found=$(grep -E "$model" <<<"$symbols" | head -n 3 || true)
  [[ -z $found ]] || fail "$1 holds symbols of the component and dataset model: ${found//$'\n'/; }"
}
check_symbols "$program" -C
for library in $libraries; do check_symbols "$library" -DC; done
exit "$failed"
