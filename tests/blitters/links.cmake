# libpixmoor.so shows only its dod_* exports, so the blitter tests link the library's objects.
target_link_libraries(${target} PRIVATE pixmoorobj)
