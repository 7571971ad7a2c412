# The view side of battles, harbour traffic and sieges, on recording fakes of the town view,
# the sea chart and the side menu; the battle worlds come from the battle tests' fixtures.
# The town view's own tests start the graphics library headless.
target_link_libraries(${target} PRIVATE kvui)
add_dependencies(${target} pixmoor)
