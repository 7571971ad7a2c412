# The sprite frame is drawn by the library's objects and by SDL's blitter in one process.
target_link_libraries(${name} PRIVATE pixmoorobj PkgConfig::SDL2)
