# The data tool's tests build through libkvdata (the fixture factory), read through the
# platform's archive and image layers and the INI cache, and run the archive packer itself.
target_link_libraries(${target} PRIVATE libkvdata kvdemo)
kv_path_definitions("${srcs}" KV_CPRPACK="$<TARGET_FILE:cprpack>" KV_KVDATA="$<TARGET_FILE:kvdata>" KV_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  KV_SHOTS_DIR="${CMAKE_BINARY_DIR}/shots")
# The shipped-data tests read the game folder the build makes.
add_dependencies(${target} cprpack kvdata gamedata)
# The chart geography of the shipped data passes its check (warnings are listed, not failures).
add_test(NAME kvdata_check_geo COMMAND kvdata check --data ${CMAKE_SOURCE_DIR}/data geo)
set_tests_properties(kvdata_check_geo PROPERTIES LABELS kvdata)
# The navigation data and the name lists of the shipped data pass their checks (the route-length
# table and the warnings are listed).
add_test(NAME kvdata_check_nav COMMAND kvdata check --data ${CMAKE_SOURCE_DIR}/data geo nav names)
set_tests_properties(kvdata_check_nav PROPERTIES LABELS kvdata)
# The twenty town plans of the shipped data pass their checks (objects on occupied lots only, free
# lots walkable, the points, three arrival and three through paths, the spawn cells), and so do
# their siege entry paths and camp sites, their roads through the gates, their attack maps and
# the reach of each town's first port tower.
add_test(NAME kvdata_check_towns COMMAND kvdata check --data ${CMAKE_SOURCE_DIR}/data towns)
set_tests_properties(kvdata_check_towns PROPERTIES LABELS kvdata)
