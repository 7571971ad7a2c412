# The game screen, its windows and the sea chart run on the real graphics library, started
# headless as the game starts it, on the widgets' fixture (each test in a fresh game folder where
# it writes its own small layout files). Worlds come from the demo builders, the chart's
# navigation data from the tools' writer.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/WidgetFixture.cpp)
target_link_libraries(${target} PRIVATE kvui kvplatformui kvdemo kvnavdata)
add_dependencies(${target} pixmoor)
