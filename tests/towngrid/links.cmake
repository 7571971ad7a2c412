# The town view's grid, map files, coordinates and draw target. The file readers are plain
# functions; the draw target and the view run on the real graphics library, started headless
# on the widgets' fixture in a fresh game folder.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui)
add_dependencies(${target} pixmoor)
