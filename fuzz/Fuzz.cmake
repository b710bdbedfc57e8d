# Bounded fuzz runs as tests: the targets are built with clang by scripts/fuzz into build/fuzz
# (once, then incrementally) and each runs for 20 s on the committed corpus. The long run is
# `scripts/fuzz long`.
file(GLOB BRICKWELL_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
if(BRICKWELL_FUZZ_TARGETS)
  add_test(NAME fuzz_build COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz build)
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz_targets TIMEOUT 1800
                       RESOURCE_LOCK fuzz_build)
  foreach(fuzz_source ${BRICKWELL_FUZZ_TARGETS})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    add_test(NAME ${fuzz_name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz run ${fuzz_name} 20)
    set_tests_properties(${fuzz_name} PROPERTIES FIXTURES_REQUIRED fuzz_targets TIMEOUT 120 LABELS fuzz)
  endforeach()
endif()

# The crash-safety test (tests/reliability/) runs the game itself in child processes.
add_dependencies(brickwell_tests brickwell)
