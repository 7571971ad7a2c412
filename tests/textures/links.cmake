# The texture tests reach the platform layers and the graphics library's internals (the
# library itself shows only its dod_* exports, so its objects are linked in), build archives
# in memory with the packer's writer and run the packing tool itself.
target_link_libraries(${target} PRIVATE pixmoorobj kvcpr)
kv_path_definitions("${srcs}" KV_CPRPACK="$<TARGET_FILE:cprpack>")
add_dependencies(${target} cprpack)
