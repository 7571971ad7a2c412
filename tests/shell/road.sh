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
