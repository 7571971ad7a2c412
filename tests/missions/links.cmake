# The mission tests write their programs with the mission file writer.
target_link_libraries(${target} PRIVATE kvmissionfile)
