# Bounded fuzz runs as tests: the targets are built with clang by scripts/fuzz into build/fuzz
# (once, then incrementally) and each runs for 20 s on the committed corpus. The long run is
# `scripts/fuzz long`.
# They are registered in the normal build only: the sanitized build (the asan preset) is the one
# they build and drive themselves.
file(GLOB BRICKWELL_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
if(BRICKWELL_FUZZ_TARGETS AND NOT BRICKWELL_SANITIZE)
  add_test(NAME fuzz_build COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz build)
  # The sanitizer builds take the whole machine; they do not run side by side.
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz_targets TIMEOUT 3600
                       RESOURCE_LOCK sanitizer_build)
  foreach(fuzz_source ${BRICKWELL_FUZZ_TARGETS})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    add_test(NAME ${fuzz_name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz run ${fuzz_name} 20)
    set_tests_properties(${fuzz_name} PROPERTIES FIXTURES_REQUIRED fuzz_targets TIMEOUT 120 LABELS fuzz)
  endforeach()
endif()

# The crash-safety test (tests/reliability/) runs the game itself in child processes.
add_dependencies(brickwell_tests brickwell)

# The soak: the bot plays game after game in one process (tests/reliability/Soak.cpp). ./test runs
# the bounded version under the sanitizers through scripts/soak, which builds it in the asan
# preset; `scripts/soak long` is the long version.
add_executable(brickwell_soak ${CMAKE_SOURCE_DIR}/tests/reliability/Soak.cpp)
target_link_libraries(brickwell_soak PRIVATE brickwell_platform)
if(NOT BRICKWELL_SANITIZE)
  add_test(NAME soak_build COMMAND ${CMAKE_SOURCE_DIR}/scripts/soak build)
  set_tests_properties(soak_build PROPERTIES FIXTURES_SETUP soak_program TIMEOUT 3600
                       RESOURCE_LOCK sanitizer_build)
  add_test(NAME soak COMMAND ${CMAKE_SOURCE_DIR}/scripts/soak run-bounded)
  set_tests_properties(soak PROPERTIES FIXTURES_REQUIRED soak_program TIMEOUT 600 LABELS soak)
endif()
