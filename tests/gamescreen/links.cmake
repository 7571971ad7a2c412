# The game screen's windows run on the UI library; the chart's order tests write their
# navigation data with the tools' writer.
target_link_libraries(${target} PRIVATE kvui kvplatformui kvnavdata)
add_dependencies(${target} pixmoor)
