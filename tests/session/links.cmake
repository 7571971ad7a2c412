target_link_libraries(${target} PRIVATE kvdemo)
