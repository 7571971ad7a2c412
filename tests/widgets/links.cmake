# Buttons, text and edit boxes, the game scroll bar and the scroll-list helper run on the real
# graphics library, started headless as the game starts it; input goes through the window
# layer's injected events and pixels are read from the presented frame.
target_link_libraries(${target} PRIVATE kvui kvplatformui)
add_dependencies(${target} pixmoor uidemo)

# The widget gallery (uidemo --gallery): every widget of the 2D layer on one screen, headless under
# its script (a combo choice, a slider drag, switch steps, a list pick, key and track, the rows'
# arrow) with the hash of its last frame, and on a virtual X display for a few frames; in the
# demo's own folder, as its row button's frames are those of the demo's sidemenu.ini.
add_test(NAME uidemo_gallery_headless
  COMMAND uidemo --gallery --script --expect-hash 017ccabff904f65d
  WORKING_DIRECTORY ${KV_UIDEMO_DIR})
set_tests_properties(uidemo_gallery_headless PROPERTIES LABELS widgets ENVIRONMENT KORVALEN_HEADLESS=1)
add_test(NAME uidemo_gallery_xvfb
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh $<TARGET_FILE:uidemo> --gallery --frames 10
  WORKING_DIRECTORY ${KV_UIDEMO_DIR})
set_tests_properties(uidemo_gallery_xvfb PROPERTIES LABELS widgets SKIP_RETURN_CODE 77 TIMEOUT 120
  RESOURCE_LOCK xserver ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
