# kv_add_game_folder_test(NAME name COMMAND program [args...] [LABELS label...])
# A test that runs a program headless in a fresh copy of the game folder (build/game), so that
# it may write ".\KV.CFG", saves and screenshots freely; the copy is removed afterwards. A
# program named without a folder is the copy's own (uidemo, korvalen, kvsetup).
function(kv_add_game_folder_test)
  cmake_parse_arguments(T "" "NAME" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-in-game-copy.sh ${KV_GAME_DIR} ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT KORVALEN_HEADLESS=1)
endfunction()

# The same for every test of a GoogleTest program: discovery and each test run in a fresh copy.
function(kv_run_tests_in_game_folder target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_SOURCE_DIR}/scripts/run-in-game-copy.sh;${KV_GAME_DIR}")
  add_dependencies(${target} gamedata pixmoor uidemo)
endfunction()
