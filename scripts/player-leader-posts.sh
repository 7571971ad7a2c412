# Sourced by the driver's runs of the single player's convoy. PlayerLeaderPosts LOG HOME reads the
# --fleet lines of a first short run (LOG) in the player's home town HOME and sets: trader, the
# player's trader; leader, the better armed ship, and member, the other; captain, the one waiting
# in the tavern; and posts, the day-1 commands that hire that captain (6) and sailors (4) for the
# leader and buy small catapults at the smith (85) and load them from the office (9) until the
# leader can lead a convoy. Calls fail (the caller's) on anything missing.
PlayerLeaderPosts() {
    local log=$1 home=$2
    trader=$(sed -n 's/^player trader \([0-9]*\) .*/\1/p' "$log")
    [ -n "$trader" ] || fail "no player trader"
    # The ships before the run, best armed first: "index strength crew".
    local ships strength crew
    mapfile -t ships < <(sed -n 's/^fleet before  ship \([0-9]*\)  town [-0-9]*  state [0-9]*  crew \([0-9]*\)  captain [a-z0-9]*  strength \([0-9]*\) .*/\1 \3 \2/p' "$log" | sort -k2,2nr)
    [ "${#ships[@]}" -ge 2 ] || fail "the player has fewer than two ships"
    read -r leader strength crew <<<"${ships[0]}"
    read -r member _ _ <<<"${ships[1]}"
    captain=$(sed -n 's/^fleet before  town [0-9]*  tavern captains \([0-9]*\).*/\1/p' "$log")
    [ -n "$captain" ] || fail "no captain waits in the tavern of town $home"
    # Small catapults (kind 0, strength 9) until the leader reaches the 67 a convoy leader needs;
    # the smith's window asks at most 2 x 163 + 4 x 3 for one.
    local catapults=$(((67 - strength + 8) / 9))
    [ $catapults -lt 0 ] && catapults=0
    local ready
    ready=$(sed -n 's/^fleet before  town [0-9]*  smith weapons+material \([0-9]*\)+.*/\1/p' "$log")
    [ "${ready:-0}" -ge $catapults ] || fail "the smith of town $home has $ready small catapults, $catapults are needed"
    local sailors=$((20 - crew))

    posts=(--post "1:6:$captain:$leader:$home:0")
    [ $sailors -gt 0 ] && posts+=(--post "1:4:$leader:$sailors:0:0")
    for _ in $(seq 1 $catapults); do posts+=(--post "1:85:$trader:0:338:$home"); done
    [ $catapults -gt 0 ] && posts+=(--post "1:9:0:$home:$leader:$catapults")
    return 0
}
