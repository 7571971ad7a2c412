# The setup tool's logic (on the SDL half of the platform layers), and the graphics library it
# loads by name.
target_link_libraries(${target} PRIVATE kvsetuplib kvplatformui)
add_dependencies(${target} pixmoor)
