# The start-up of the 2D layer: its binding, configuration, archives and main window. The tests
# load stand-in libraries built from the binding's own name list (one complete with an extra
# export, one lacking two names) as well as the real libpixmoor.so, and build archives with the
# packer's writer.
target_link_libraries(${target} PRIVATE kvui kvcpr)
set(fake_srcs ${dir}/module/GenericEntries.cpp ${dir}/module/ReadEntries.cpp)
add_library(kvfake_complete MODULE ${fake_srcs})
add_library(kvfake_lacking MODULE ${fake_srcs})
foreach(fake kvfake_complete kvfake_lacking)
  target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${fake} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakes
    CXX_VISIBILITY_PRESET hidden)
endforeach()
target_link_options(kvfake_lacking PRIVATE -Wl,--version-script=${dir}/module/lacking-two.map)
set_property(TARGET kvfake_lacking APPEND PROPERTY LINK_DEPENDS ${dir}/module/lacking-two.map)
add_dependencies(${target} kvfake_complete kvfake_lacking pixmoor)
kv_path_definitions("${srcs}" KV_FAKE_COMPLETE="$<TARGET_FILE:kvfake_complete>"
  KV_FAKE_LACKING="$<TARGET_FILE:kvfake_lacking>")

# tools/uidemo through the shell's start-up and shutdown: headless, its screen run modally under
# scripted input (hover, a tooltip, a press, Ctrl+S, Return) with the hash of its last frame at
# 1420 ms of the test clock, and on a virtual X display for a few frames.
add_test(NAME uidemo_headless
  COMMAND uidemo --script --expect-hash f5316f2a41e7a11b
  WORKING_DIRECTORY ${KV_GAME_DIR})
set_tests_properties(uidemo_headless PROPERTIES LABELS graphics ENVIRONMENT KORVALEN_HEADLESS=1)
add_test(NAME uidemo_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh $<TARGET_FILE:uidemo> --frames 10
  WORKING_DIRECTORY ${KV_GAME_DIR})
# The desktop's own libraries keep blocks to the end; the headless run looks for leaks.
set_tests_properties(uidemo_xvfb PROPERTIES LABELS graphics SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK xserver
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# The widget screen (uidemo --widgets) from its layout file: headless under its script (clicks,
# a held permanent button, typing with an umlaut, a number entry, scrolling by arrow and thumb)
# with the hash of its last frame and the interface sounds heard by the null device; and on a
# virtual X display for a few frames.
add_test(NAME uidemo_widgets_headless
  COMMAND uidemo --widgets --script --expect-hash ea96a2c0731ba6b8
  WORKING_DIRECTORY ${KV_GAME_DIR})
set_tests_properties(uidemo_widgets_headless PROPERTIES LABELS graphics ENVIRONMENT KORVALEN_HEADLESS=1)
add_test(NAME uidemo_widgets_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh $<TARGET_FILE:uidemo> --widgets --frames 10
  WORKING_DIRECTORY ${KV_GAME_DIR})
set_tests_properties(uidemo_widgets_xvfb PROPERTIES LABELS graphics SKIP_RETURN_CODE 77 TIMEOUT 120
  RESOURCE_LOCK xserver ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# The parchment screen (uidemo --parchment): a test screen standing for the game screen shows
# the message parchment with two answer buttons and a seal over a test view (its script clicks
# the second, 11), slides a side menu open and shut with its animated row button, and runs a
# message box (its script clicks "Abbruch", 2); headless with the hash of its last frame, and on
# a virtual X display for a few frames. It runs in the demo's own folder: in the game folder the
# game's parchment.ini and sidemenu.ini would be read before the archive's.
add_test(NAME uidemo_parchment_headless
  COMMAND uidemo --parchment --script --expect-hash b624f59557a3e09d
  WORKING_DIRECTORY ${KV_UIDEMO_DIR})
set_tests_properties(uidemo_parchment_headless PROPERTIES LABELS graphics ENVIRONMENT KORVALEN_HEADLESS=1)
add_test(NAME uidemo_parchment_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh $<TARGET_FILE:uidemo> --parchment --frames 10
  WORKING_DIRECTORY ${KV_UIDEMO_DIR})
set_tests_properties(uidemo_parchment_xvfb PROPERTIES LABELS graphics SKIP_RETURN_CODE 77 TIMEOUT 120
  RESOURCE_LOCK xserver ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
