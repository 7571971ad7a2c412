# The sound list and the drawables run on the digital output's null device, headless; the
# list's data container is built with the packing tool's writer.
target_link_libraries(${target} PRIVATE kvui kvplatformui kvcpr)
