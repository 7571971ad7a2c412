# The text block draws through the game's 2D layer on the real graphics library, loaded from
# the game folder and started headless.
target_link_libraries(${name} PRIVATE kvui)
add_dependencies(${name} pixmoor)
target_compile_definitions(${name} PRIVATE KV_GAME_DIR="${KV_GAME_DIR}")
set_target_properties(${name} PROPERTIES BUILD_RPATH "${KV_GAME_DIR}")
