# The pages run on the driver's demo world; the live window on the graphics library, started
# headless as the game starts it, with the game folder's fonts.
target_link_libraries(${target} PRIVATE kvdemo kvdebug kvui kvplatformui)
add_dependencies(${target} pixmoor gamedata)
# The driver's debug options are run as a program.
add_dependencies(${target} kvdriver)
target_compile_definitions(${target} PRIVATE KV_DRIVER_PATH="$<TARGET_FILE:kvdriver>")
