# The window layer's message queue and the 2D layer's frame clock.
target_link_libraries(${target} PRIVATE kvui kvplatformui)
