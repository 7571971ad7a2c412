# Saved games of the driver's world, in a game folder with the chart and name fixtures; the data
# container of a mission's start state is built with the packing tool's writer.
target_link_libraries(${target} PRIVATE kvdemo kvnavdata kvcpr kvmissionfile)
