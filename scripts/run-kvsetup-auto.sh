#!/usr/bin/env bash
# Runs `kvsetup --auto` in its game folder with a fresh config folder (never the user's own) and
# checks that every mode was written as working, as the headless display and a desktop's scaled
# full screen both open every mode. "display" runs it on a real X server under xvfb-run (the
# window and full-screen path); without xvfb-run that run is skipped (exit 77), except in CI.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 KVSETUP [headless|display]" >&2
  exit 2
fi
kvsetup=$(realpath "$1")
where=${2:-headless}
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
cd "$(dirname "$kvsetup")"
if [ "$where" = display ]; then
  if ! command -v xvfb-run >/dev/null; then
    if [ -n "${CI:-}" ] && [ "${CI}" != 0 ] && [ "${CI}" != false ]; then
      echo "xvfb-run not found (required in CI)" >&2
      exit 1
    fi
    echo "xvfb-run not found: skipped"
    exit 77
  fi
  # The tool closes its display connection after every test; a server that reset itself when
  # its last client left would refuse the next one for a moment.
  env -u KORVALEN_HEADLESS XDG_CONFIG_HOME="$config" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$kvsetup" --auto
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
