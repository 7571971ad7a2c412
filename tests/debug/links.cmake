# The pages run on the driver's demo world; the live window on the graphics library, started
# headless as the game starts it, with the game folder's fonts.
target_link_libraries(${target} PRIVATE kvdemo kvdebug kvui kvplatformui)
add_dependencies(${target} pixmoor gamedata)
