# The texture tests reach the platform layers and the graphics library's internals (the
# library itself shows only its dod_* exports, so its sources are compiled in), build archives
# in memory with the packer's writer and run the packing tool itself.
target_link_libraries(${target} PRIVATE kvplatform)
target_sources(${target} PRIVATE ${PIXMOOR_SRCS})
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/cprpack/CprWriter.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/cprpack)
find_package(ZLIB)
if(ZLIB_FOUND)
  target_link_libraries(${target} PRIVATE ZLIB::ZLIB)
  target_compile_definitions(${target} PRIVATE KV_HAVE_ZLIB=1)
endif()
target_compile_definitions(${target} PRIVATE KV_CPRPACK="$<TARGET_FILE:cprpack>")
add_dependencies(${target} cprpack)
