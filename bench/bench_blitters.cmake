# libpixmoor.so shows only its dod_* exports, so the benchmark links the library's objects;
# SDL's blitter is the peer it is measured against.
target_link_libraries(${name} PRIVATE pixmoorobj PkgConfig::SDL2)
