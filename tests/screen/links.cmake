# libpixmoor.so shows only its dod_* exports, so the tests compile the library's sources
# in themselves for its internals, and load the built library by name for the export checks.
target_sources(${target} PRIVATE ${PIXMOOR_SRCS})
target_link_libraries(${target} PRIVATE kvplatform)
add_dependencies(${target} pixmoor)
