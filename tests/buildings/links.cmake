# The building side pages on the real graphics library, started headless as the game starts it,
# on the widgets' fixture (headless library, font 0 of 8-pixel cells); every test runs in a fresh
# copy of the game folder.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui kvdemo kvnavdata)
kv_run_tests_in_game_folder(${target})
add_dependencies(${target} pixmoor)
