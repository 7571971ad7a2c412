# The game screen, its windows and the sea chart on the real graphics library, started headless
# as the game starts it, on the widgets' fixture (headless library, font 0 of 8-pixel cells);
# every test runs in a fresh copy of the game folder and writes its own small layout files where
# it needs known sizes. The worlds come from the demo builders, the navigation data from the
# navigation writer.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui kvdemo kvnavdata libkvdata)
kv_run_tests_in_game_folder(${target})
add_dependencies(${target} pixmoor)
# The event parchment's, animation panel's and building animations' pictures for review.
kv_path_definitions("${srcs}" KV_SHOTS_DIR="${CMAKE_BINARY_DIR}/shots")
