# The building side pages on the real graphics library, started headless on the widgets'
# fixture (a full-screen top screen, font 0 of 8 x 12 cells), in a fresh copy of the game
# folder; the world is a small hand-made one and the windows, the animation panel and the
# sound manager are recording stand-ins.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui kvdemo kvnavdata)
kv_run_tests_in_game_folder(${target})
add_dependencies(${target} pixmoor)
