# Drawables, filled rectangles and table layouts run on the real graphics library, started
# headless as the game starts it; pixels are read from the presented frame.
target_link_libraries(${target} PRIVATE kvui kvcpr)
add_dependencies(${target} pixmoor)
