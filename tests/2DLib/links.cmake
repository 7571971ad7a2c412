# The INI cache's tests build data archives with the packing tool's writer.
target_link_libraries(${target} PRIVATE kvcpr)
