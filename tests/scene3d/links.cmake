# libpixmoor.so shows only its dod_* exports, so the tests link the library's objects for its
# internals, and load the built library by name for the export checks.
target_link_libraries(${target} PRIVATE pixmoorobj)
add_dependencies(${target} pixmoor)
