# Read by FreeType's own build (CMAKE_PROJECT_INCLUDE): its module list is web/deps/brickwell-ftmodule.h.
add_compile_definitions("FT_CONFIG_MODULES_H=<brickwell-ftmodule.h>")
include_directories(BEFORE "${CMAKE_CURRENT_LIST_DIR}")
