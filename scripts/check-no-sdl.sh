#!/usr/bin/env bash
# Fails when one of the given programs or libraries loads SDL (directly or through a library
# it needs), or when one of them does not resolve its libraries at all.
set -uo pipefail
status=0
for f in "$@"; do
  if ! libs=$(ldd "$f" 2>&1); then
    echo "$f: ldd failed: $libs" >&2
    status=1
    continue
  fi
  if grep -q 'not found' <<<"$libs"; then
    echo "$f: unresolved libraries:" >&2
    grep 'not found' <<<"$libs" >&2
    status=1
  fi
  if grep -qi 'libSDL' <<<"$libs"; then
    echo "$f loads SDL:" >&2
    grep -i 'libSDL' <<<"$libs" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "no SDL in $# files"
exit $status
