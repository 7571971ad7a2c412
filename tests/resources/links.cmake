# Textures, collections, timers, animations and the layout lint run on the real graphics library,
# started headless as the game starts it; archives are built with the packer's writer.
target_link_libraries(${target} PRIVATE kvui kvcpr)
add_dependencies(${target} pixmoor uidemo_data)
