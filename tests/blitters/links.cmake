# libpixmoor.so shows only its dod_* exports, so the blitter tests compile the library's
# sources in themselves.
target_sources(${target} PRIVATE ${PIXMOOR_SRCS})
target_link_libraries(${target} PRIVATE kvplatform)
