# The pages run on the driver's demo world; the live canvas on the graphics library, started
# headless as the game starts it.
target_link_libraries(${target} PRIVATE kvdemo kvdebug)
