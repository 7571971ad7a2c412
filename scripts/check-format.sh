#!/usr/bin/env bash
# Checks every project source under src, tests, tools and bench against .clang-format; lists
# the files that differ and exits non-zero if any does. With --fix, formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--fix]" >&2
  exit 2
fi
if ! command -v clang-format >/dev/null; then
  echo "clang-format not found: install the Debian package clang-format" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- src tests tools bench | grep -E '\.(c|cpp|h|hpp)$' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "no sources found" >&2
  exit 2
fi
if [ $fix -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 clang-format -i --style=file
  exit 0
fi
differ=()
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    differ+=("$f")
  fi
done
if [ ${#differ[@]} -ne 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} files differ from .clang-format ($(clang-format --version));" \
    "run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "${#files[@]} files match .clang-format"
