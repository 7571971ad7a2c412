target_link_libraries(${name} PRIVATE libkvdata ZLIB::ZLIB)
target_compile_definitions(${name} PRIVATE KV_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
set_target_properties(${name} PROPERTIES BUILD_RPATH "${KV_GAME_DIR}")
