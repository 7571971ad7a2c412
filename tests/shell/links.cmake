# The game program in-process: start-up, the session loop, the display-mode table and scripted
# headless runs, every test in a fresh copy of the game folder. The library-start failure uses
# the graphics tests' stand-in library.
target_link_libraries(${target} PRIVATE kvui kvplatformui)
kv_run_tests_in_game_folder(${target})
add_dependencies(${target} kvfake_complete korvalen)
kv_path_definitions("${srcs}" KV_FAKE_COMPLETE="$<TARGET_FILE:kvfake_complete>" KV_MAIN_ROAD_SCRIPT="${dir}/main-road.kvs"
                    KV_SHOTS_DIR="${CMAKE_BINARY_DIR}/shots")

# The korvalen program itself, headless under the main-road script: title, menu, options,
# credits, farewell and exit code 0; and without "./scripts/fonts.ini" exit code 1 with the font message.
kv_add_game_folder_test(NAME korvalen_scripted
  COMMAND ${dir}/run-korvalen.sh ${dir}/main-road.kvs
  LABELS shell)
set_tests_properties(korvalen_scripted PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# On a virtual X display: the real window runs until SIGTERM, which ends the game with 0.
kv_add_game_folder_test(NAME korvalen_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh timeout --preserve-status -s TERM 4 ./korvalen /norescheck
  LABELS shell)
set_tests_properties(korvalen_xvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK xserver
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# The road into a game: the new game screen, its details and Start, the game screen at three sizes.
kv_add_game_folder_test(NAME korvalen_game_road
  COMMAND ${dir}/run-game-road.sh ${dir}/game-road.kvs
  LABELS shell)
set_tests_properties(korvalen_game_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The hot-seat road: Network game, Hotseat, Create game, a second player on the hot-seat page,
# Start, and the next-player button handing the turn on.
kv_add_game_folder_test(NAME korvalen_hotseat_road
  COMMAND ${dir}/run-road.sh ${dir}/hotseat-road.kvs network hotseat hotseat-game hotseat-next
  LABELS shell)
set_tests_properties(korvalen_hotseat_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The ship side menu on the road: the own ship's goods, crew and deck pages, a foreign ship's
# spyglass.
kv_add_game_folder_test(NAME korvalen_shipmenu_road
  COMMAND ${dir}/run-shipmenu-road.sh ${dir}/shipmenu-road.kvs
  LABELS shell)
set_tests_properties(korvalen_shipmenu_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The automatic trade route page on the road: a saved game with a captained ship, the town
# choice list, a route of two towns and "active".
kv_add_game_folder_test(NAME korvalen_route_road
  COMMAND ${dir}/run-route-road.sh $<TARGET_FILE:kvdriver> ${dir}/route-road.kvs
  LABELS shell)
set_tests_properties(korvalen_route_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The letters in a running game: a week's tax bill arrives, the info side menu shows it, a click
# shows it again, Delete deletes it, and the date button shows the chronicle.
kv_add_game_folder_test(NAME korvalen_letter_road
  COMMAND ${dir}/run-road.sh ${dir}/letter-road.kvs notice infomenu letter chronicle
  LABELS shell)
set_tests_properties(korvalen_letter_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The overview sea map beside the chart, a press on it, the fast-forward map at 800 and 1024
# pixels wide, and the chart's weather.
kv_add_game_folder_test(NAME korvalen_seamap_road
  COMMAND ${dir}/run-seamap-road.sh $<TARGET_FILE:kvdriver>
  LABELS shell)
set_tests_properties(korvalen_seamap_road PROPERTIES TIMEOUT 300
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The build side menu on the road: the build button in the home town, the streets' page with its
# costs, and the street order paving the next cells.
kv_add_game_folder_test(NAME korvalen_buildmenu_road
  COMMAND ${dir}/run-buildmenu-road.sh ${dir}/buildmenu-road.kvs
  LABELS shell)
set_tests_properties(korvalen_buildmenu_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The crew page on the road: "+" twice and "dismiss sailors" post the dismissal of two sailors.
kv_add_game_folder_test(NAME korvalen_crew_road
  COMMAND ${dir}/run-crew-road.sh ${dir}/crew-road.kvs
  LABELS shell)
set_tests_properties(korvalen_crew_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The ship list on the road: F6 lists the player's ship, a row click selects it and its goto
# button centres the chart on it.
kv_add_game_folder_test(NAME korvalen_shiplist_road
  COMMAND ${dir}/run-shiplist-road.sh ${dir}/shiplist-road.kvs
  LABELS shell)
set_tests_properties(korvalen_shiplist_road PROPERTIES TIMEOUT 120
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")

# The one-year game's ending: fast forward to the end of the year, the end announcement, the
# game end screen with the ranking, the menu again, the mission and campaign screens.
kv_add_game_folder_test(NAME korvalen_ending_road
  COMMAND ${dir}/run-ending-road.sh ${dir}/ending-road.kvs
  LABELS shell)
set_tests_properties(korvalen_ending_road PROPERTIES TIMEOUT 300
  ENVIRONMENT "KORVALEN_HEADLESS=1;KORVALEN_SHOTS=${CMAKE_BINARY_DIR}/shots")
