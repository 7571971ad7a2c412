# The town view runs on the real graphics library, started headless, over the game folder's data.
target_link_libraries(${name} PRIVATE kvui kvplatformui)
target_compile_definitions(${name} PRIVATE KV_GAME_DIR="${KV_GAME_DIR}")
set_target_properties(${name} PROPERTIES BUILD_RPATH "${KV_GAME_DIR}")
add_dependencies(${name} pixmoor)
