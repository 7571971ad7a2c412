# The world-state buffer comes from the driver's demo world; the peer is zlib.
target_link_libraries(${name} PRIVATE kvdemo ZLIB::ZLIB)
