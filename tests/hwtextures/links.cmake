# The library shows only its dod_* exports, so the hardware texture tests compile its sources
# in themselves to reach the texture cache, the id table and the pack reader.
target_sources(${target} PRIVATE ${PIXMOOR_SRCS})
target_link_libraries(${target} PRIVATE kvplatform)
