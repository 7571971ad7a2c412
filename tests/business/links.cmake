target_link_libraries(${target} PRIVATE kvdemo)
# The old saved games' test runs the driver.
add_dependencies(${target} kvdriver)
target_compile_definitions(${target} PRIVATE KV_DRIVER_PATH="$<TARGET_FILE:kvdriver>")
