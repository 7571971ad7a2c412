# The mixer is the sound layer's; SDL's mixing routine is the peer it is measured against.
target_link_libraries(${name} PRIVATE kvplatformui PkgConfig::SDL2)
