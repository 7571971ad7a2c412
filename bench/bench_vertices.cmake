# libpixmoor.so shows only its dod_* exports, so the benchmark links the library's objects.
target_link_libraries(${name} PRIVATE pixmoorobj)
