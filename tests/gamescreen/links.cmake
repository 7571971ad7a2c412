# The game screen and the sea chart run on the real graphics library, started headless as the
# game starts it, on the widgets' fixture; the chart's order tests write their navigation data
# with the tools' writer.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui kvnavdata)
add_dependencies(${target} pixmoor)
