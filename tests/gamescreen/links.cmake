# The game screen and the sea chart run on the real graphics library, started headless as the
# game starts it, on the widgets' fixture.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui)
add_dependencies(${target} pixmoor)
