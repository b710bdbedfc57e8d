# Extra test programs and registrations. Each block stands on its own.

# Preference store crash test: PrefStoreCrashTest starts this child, which saves the store in a
# loop, and kills it at random moments. Built before the tests so ctest always finds it.
add_executable(prefstore_crash_child ${CMAKE_CURRENT_LIST_DIR}/engine/PrefStoreCrashChild.cpp)
target_link_libraries(prefstore_crash_child PRIVATE brickwell_engine)
set_target_properties(prefstore_crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(brickwell_tests prefstore_crash_child)

# Installing: the game, its content, the menu entry and the icon go into a temporary prefix, and
# the installed game, started by name from another folder, plays with the installed content.
add_test(NAME InstallAndStartFromElsewhere
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-check
                 -P ${CMAKE_CURRENT_LIST_DIR}/packaging/InstallCheck.cmake)
set_tests_properties(InstallAndStartFromElsewhere PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# The layer check that ./test runs first: it names file and line of includes planted against the
# order of the layers.
add_test(NAME LayerCheckNamesUpwardIncludes
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check-layers-test.sh ${CMAKE_SOURCE_DIR})

# The wall clock across a suspend of the machine: a program of its own, since it stands in for the
# system's clock reads (see the file).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(suspend_clock_check ${CMAKE_CURRENT_LIST_DIR}/engine/SuspendClockCheck.cpp)
  target_link_libraries(suspend_clock_check PRIVATE brickwell_engine GTest::gtest)
  add_dependencies(brickwell_tests suspend_clock_check)
  add_test(NAME SuspendClock.TheWallClockCountsTheTimeTheMachineSlept COMMAND suspend_clock_check)
endif()
