target_sources(${target} PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/kvdriver/DemoWorld.cpp
  ${CMAKE_SOURCE_DIR}/tools/kvdriver/DemoRun.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
