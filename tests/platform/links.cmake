# The dialog layer's boxes live in the SDL half of the platform layers.
target_link_libraries(${target} PRIVATE kvplatformui)
