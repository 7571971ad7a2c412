# The setup tool's logic (on the SDL half of the platform layers), the graphics library it
# loads by name, and the packer's writer for test archives. The display-mode test also loads a
# stand-in library: the binding tests' generic exports with the test's own calls logged.
target_link_libraries(${target} PRIVATE kvsetuplib kvplatformui kvcpr)
add_library(kvfake_setup MODULE ${CMAKE_SOURCE_DIR}/tests/graphics/module/GenericEntries.cpp
  ${dir}/module/SetupEntries.cpp)
target_include_directories(kvfake_setup PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(kvfake_setup PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakes
  CXX_VISIBILITY_PRESET hidden)
add_dependencies(${target} pixmoor kvfake_setup kvfake_lacking gamedata)
kv_path_definitions("${srcs}" KV_FAKE_SETUP="$<TARGET_FILE:kvfake_setup>"
  KV_FAKE_LACKING="$<TARGET_FILE:kvfake_lacking>")

# The program itself writes the results: headless, and on a real X display under xvfb-run.
foreach(where headless display)
  add_test(NAME kvsetup_auto_${where}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-kvsetup-auto.sh $<TARGET_FILE:kvsetup> ${where})
  set_tests_properties(kvsetup_auto_${where} PROPERTIES LABELS kvsetup SKIP_RETURN_CODE 77)
endforeach()
# The desktop's own libraries keep blocks to the end; the headless run looks for leaks.
set_tests_properties(kvsetup_auto_display PROPERTIES TIMEOUT 120 RESOURCE_LOCK xserver
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
