# The mission tests write their programs with the mission file writer.
target_link_libraries(${target} PRIVATE kvmissionfile)
# The data tool's mission assembler, whose files the mission list loads.
target_link_libraries(${target} PRIVATE libkvdata)
