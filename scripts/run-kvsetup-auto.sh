#!/usr/bin/env bash
# Runs `kvsetup --auto` in its game folder with a fresh config folder (never the user's own) and
# checks that every mode was written as working, as the headless display and a desktop's scaled
# full screen both open every mode. "display" runs it on a virtual X display (the window and
# full-screen path; skipped, exit 77, where Xvfb is not installed).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 KVSETUP [headless|display]" >&2
  exit 2
fi
root=$(realpath "$(dirname "$0")/..")
kvsetup=$(realpath "$1")
where=${2:-headless}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
cd "$(dirname "$kvsetup")"
if [ "$where" = display ]; then
  status=0
  XDG_CONFIG_HOME="$config" "$root/scripts/run-xvfb.sh" "$kvsetup" --auto || status=$?
  [ $status -eq 0 ] || exit $status
else
  KORVALEN_HEADLESS=1 XDG_CONFIG_HOME="$config" "$kvsetup" --auto
fi
file="$config/korvalen/registry.ini"
for mode in 800x600x16 800x600x32 1024x768x16 1024x768x32 1280x1024x16 1280x1024x32; do
  if ! grep -qx "\"$mode\"=\"OK\"" "$file"; then
    echo "$mode is not stored as OK in $file:" >&2
    cat "$file" >&2
    exit 1
  fi
done
grep -q '^"Adapter"="' "$file"
