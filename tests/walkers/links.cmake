# Walking figures, the walker pools and the townsfolk, on a town view with a grid of its own
# on the headless graphics library.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui)
add_dependencies(${target} pixmoor)
