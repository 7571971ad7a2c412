# The simulation (world, fleet, battle) sits below the session and the UI layers: it reaches the
# session only through the state record and the event interface in src/common, and files only
# through src/files. Fails when a file there includes a session or UI header.
file(GLOB_RECURSE lower ${SOURCE_DIR}/src/world/* ${SOURCE_DIR}/src/fleet/* ${SOURCE_DIR}/src/battle/*)
set(offenders)
foreach(f ${lower})
  file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](session|2DLib|gamescreen|townview|buildings|dialogs|debug|pixmoor)/")
  if(hits)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    list(APPEND offenders "${rel}: ${hits}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "world, fleet and battle files must not include session or UI headers:\n  ${text}")
endif()
