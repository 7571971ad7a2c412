# The texture tests reach the platform layers and the graphics library's internals (the
# library itself shows only its dod_* exports, so its objects are linked in), build archives
# in memory with the packer's writer, run the packing tool itself and load the generated data.
target_link_libraries(${target} PRIVATE pixmoorobj kvcpr libkvdata)
kv_path_definitions("${srcs}" KV_CPRPACK="$<TARGET_FILE:cprpack>" KV_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  KV_ARCHIVE_CORPUS="${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/archive")
add_dependencies(${target} cprpack)
