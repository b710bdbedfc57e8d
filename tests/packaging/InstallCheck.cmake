# Installs the build into a fresh prefix, then starts the installed game from another folder the
# way a menu would (by name, through PATH) and checks that it plays with the installed content.
# Run as: cmake -DBUILD=<build dir> -DWORK=<scratch folder> -P InstallCheck.cmake
string(RANDOM LENGTH 8 run)
set(WORK "${WORK}-${run}")
set(PREFIX "${WORK}/prefix")
file(REMOVE_RECURSE "${WORK}")

function(fail message)
  message(FATAL_ERROR "install check: ${message}")
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()
foreach(installed bin/brickwell share/applications/brickwell.desktop
                  share/icons/hicolor/scalable/apps/brickwell.svg share/brickwell/content/settings.json
                  share/brickwell/content/World_1/level_1.json share/brickwell/content/World_4/level_1.json)
  if(NOT EXISTS "${PREFIX}/${installed}")
    fail("${installed} is not installed")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/brickwell.desktop" entry)
foreach(line "Exec=brickwell" "Icon=brickwell" "Type=Application")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    fail("the menu entry lacks ${line}")
  endif()
endforeach()

# A level changed in the installed content shows in the game: the installed copy is the one read.
set(level "${PREFIX}/share/brickwell/content/World_1/level_1.json")
file(READ "${level}" text)
string(REGEX REPLACE "\"time\": *[0-9]+" "\"time\": 4321" text "${text}")
file(WRITE "${level}" "${text}")

set(ELSEWHERE "${WORK}/elsewhere")
file(MAKE_DIRECTORY "${ELSEWHERE}")
file(WRITE "${ELSEWHERE}/run.json" [[{"prefs": {"game_mode": 1}, "scene": 2, "frames": 3, "snapshots": [3]}]])
set(start "${CMAKE_COMMAND}" -E env "PATH=${PREFIX}/bin:$ENV{PATH}" brickwell)

execute_process(COMMAND ${start} --version WORKING_DIRECTORY "${ELSEWHERE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^brickwell [0-9]+\\.[0-9]+\\.[0-9]+")
  fail("--version said '${out}' (exit ${rc})")
endif()
execute_process(COMMAND ${start} --help WORKING_DIRECTORY "${ELSEWHERE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "--data-dir")
  fail("--help said '${out}' (exit ${rc})")
endif()

execute_process(COMMAND ${start} --headless --script run.json --data-dir "${WORK}/saves"
                WORKING_DIRECTORY "${ELSEWHERE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed game failed (exit ${rc}): ${err}")
endif()
if(err MATCHES "no content folder")
  fail("the installed game did not find its content: ${err}")
endif()
if(NOT out MATCHES "\"remainTime\":43[0-9][0-9]")
  fail("the installed game did not play the installed level: ${out}")
endif()
if(NOT EXISTS "${WORK}/saves/prefs.json")
  fail("--data-dir did not move the store")
endif()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "install check: installed into a prefix and started from another folder")
