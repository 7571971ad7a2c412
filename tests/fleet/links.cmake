# The router's tests write their navigation data with the tools' writer.
target_link_libraries(${target} PRIVATE kvnavdata)
