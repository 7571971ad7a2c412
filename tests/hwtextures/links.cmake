# The library shows only its dod_* exports, so the hardware texture tests link its objects to
# reach the texture cache, the id table and the pack reader.
target_link_libraries(${target} PRIVATE pixmoorobj)
