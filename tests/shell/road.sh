# Sourced by the road scripts, which run in a copy of the game folder.
# run_road SCRIPT SHOT...: korvalen headless under the script; fails unless it ends with exit code
# 0, writes every shot named and reports nothing (no message box of any kind). Leaves the run's
# output in $out.
fail() { echo "FAIL: $*" >&2; exit 1; }

run_road() {
  local script=$1 err_file code err shot
  shift
  err_file=$(mktemp)
  out=$(KORVALEN_SCRIPT="$script" ./korvalen /norescheck /nointro 2>"$err_file")
  code=$?
  err=$(cat "$err_file")
  rm -f "$err_file"
  echo "$out"
  [ "$code" -eq 0 ] || fail "exit code $code"
  for shot in "$@"; do
    grep -q "^probe [0-9]* shot .*/$shot.png ok\$" <<<"$out" || fail "no $shot shot"
  done
  [ -z "$err" ] || fail "the run reported: $err"
}

# After run_road: the pixel a probe saw at a frame and point, as 0xAARRGGBB.
pixel() { sed -n "s/^probe $1 pixel $2 $3 \\([0-9A-F]*\\)\$/\\1/p" <<<"$out"; }
# Whether the pixel's red, green and blue lie within the ranges given (each "low high", hex).
within() {
  local v=$((16#$1))
  local r=$(((v >> 16) & 255)) g=$(((v >> 8) & 255)) b=$((v & 255))
  [ "$r" -ge $((16#$2)) ] && [ "$r" -le $((16#$3)) ] && [ "$g" -ge $((16#$4)) ] && [ "$g" -le $((16#$5)) ] &&
    [ "$b" -ge $((16#$6)) ] && [ "$b" -le $((16#$7)) ]
}
