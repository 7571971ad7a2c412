# The name tests mount data containers built with the packer's writer.
target_link_libraries(${target} PRIVATE kvcpr)
