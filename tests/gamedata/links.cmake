# The demo data set of build/game as the game reads it, on the real graphics library: every test
# runs in a fresh copy of the game folder; the generator's own fonts and build come from libkvdata.
target_link_libraries(${target} PRIVATE kvui libkvdata)
kv_run_tests_in_game_folder(${target})
kv_path_definitions("${srcs}" KV_DATA_DIR="${CMAKE_SOURCE_DIR}/data")

# tools/uidemo through the shell's start-up on the game folder's own data, headless in a copy of
# the folder; it leaves the font sheet and the cursor over the default panel in build/shots.
kv_add_game_folder_test(NAME uidemo_game_folder COMMAND uidemo --game --shots ${CMAKE_BINARY_DIR}/shots
  LABELS gamedata)
# The sea chart's pictures for review go to build/shots.
kv_path_definitions("${srcs}" KV_SHOTS_DIR="${CMAKE_BINARY_DIR}/shots")
target_link_libraries(${target} PRIVATE kvdemo)
