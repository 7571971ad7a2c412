# The window layer's message queue and the 2D layer's frame clock.
target_link_libraries(${target} PRIVATE kvui kvplatformui)
# The same layer on a real desktop: an X server in memory.
find_program(KV_XVFB_RUN xvfb-run)
if(KV_XVFB_RUN)
  add_test(NAME DesktopWindowUnderXvfb
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-xvfb.sh $<TARGET_FILE:${target}> --gtest_filter=DesktopWindow.*)
  # The desktop's own libraries (D-Bus, the GL driver) keep blocks to the end; leaks of the
  # layer itself are looked for in the headless runs.
  set_tests_properties(DesktopWindowUnderXvfb PROPERTIES LABELS window
    ENVIRONMENT "KORVALEN_HEADLESS=0;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60
    SKIP_RETURN_CODE 77 RESOURCE_LOCK xserver)
endif()
