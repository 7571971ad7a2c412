# libpixmoor.so shows only its dod_* exports, so the blitters are compiled in directly.
file(GLOB BLITTER_SRCS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/pixmoor/device2d/blit/Blitters*.cpp
  ${CMAKE_SOURCE_DIR}/src/pixmoor/device2d/blit/LineFill.cpp)
target_sources(${name} PRIVATE ${BLITTER_SRCS})
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
