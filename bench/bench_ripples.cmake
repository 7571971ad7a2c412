# The ripple field lives in the game's UI library; it is stepped and drawn without a display.
target_link_libraries(${name} PRIVATE kvui)
