# The lot-map tests draw their town maps with the tools' writer.
target_link_libraries(${target} PRIVATE kvtownmap)
