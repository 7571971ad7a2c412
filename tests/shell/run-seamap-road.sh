#!/usr/bin/env bash
# Runs in a copy of the game folder. The driver saves a game with a storm, a calm and an iceberg
# near Lubeck; at 1024 x 768 (the resolution option) the weather road loads it and shows the
# chart's weather and the fast-forward map; then at 800 x 600 a new game shows the overview sea
# map, a press on it and the fast-forward map. Each run must write its shots, show no message box
# and end with exit code 0.
set -u
driver=$1
dir=$(dirname "$0")
. "$dir/road.sh"
"$driver" --folder . --days 1 --name Ada Brand --home 0 --post 1:100:0:3000:1120:1230 \
  --post 1:100:1:3000:880:1160 --post 1:100:2:3000:1250:1080 --save weather >/dev/null ||
  fail "the driver saved no game"
printf '[OPTIONS]\r\nAUFLOESUNG=1\r\n' >KV.CFG
run_road "$dir/weather-road.kvs" chart-weather fastforward-1024
printf '[OPTIONS]\r\nAUFLOESUNG=0\r\n' >KV.CFG
run_road "$dir/seamap-road.kvs" overview overview-moved fastforward overview-back
echo "korvalen: the overview map, the fast-forward map at two widths and the chart's weather, exit 0"
