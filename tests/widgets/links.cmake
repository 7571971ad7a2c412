# Buttons, text and edit boxes, the game scroll bar and the scroll-list helper run on the real
# graphics library, started headless as the game starts it; input goes through the window
# layer's injected events and pixels are read from the presented frame.
target_link_libraries(${target} PRIVATE kvui kvplatformui)
add_dependencies(${target} pixmoor)
