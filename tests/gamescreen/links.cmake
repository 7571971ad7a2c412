# The game screen, its windows and the sea chart on the real graphics library, started headless
# as the game starts it; every test runs in a fresh copy of the game folder and writes its own
# small layout files where it needs known sizes. The worlds come from the demo builders.
target_link_libraries(${target} PRIVATE kvui kvplatformui kvdemo)
kv_run_tests_in_game_folder(${target})
# The top bar's and the chart's tests run on the widgets' fixture (headless library, font 0 of
# 8-pixel cells).
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
add_dependencies(${target} pixmoor)
