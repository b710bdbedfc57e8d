# The browser test: builds the web version and plays it in headless Chromium. Registered when
# Chromium, Emscripten, Node and npm are installed (./test installs them), in the normal build only:
# the web build is the same whatever the desktop build's sanitizers, so it is played once.
if(BRICKWELL_SANITIZE)
  return()
endif()
find_program(BRICKWELL_CHROMIUM NAMES chromium chromium-browser)
find_program(BRICKWELL_EMCC emcc)
find_program(BRICKWELL_NODE node)
find_program(BRICKWELL_NPM npm)
if(BRICKWELL_CHROMIUM AND BRICKWELL_EMCC AND BRICKWELL_NODE AND BRICKWELL_NPM)
  add_test(NAME WebBuild.PlaysByTouchInChromium COMMAND sh ${CMAKE_SOURCE_DIR}/web/test/run)
  set_tests_properties(WebBuild.PlaysByTouchInChromium PROPERTIES TIMEOUT 2400
                       ENVIRONMENT "CHROMIUM=${BRICKWELL_CHROMIUM}")
else()
  message(STATUS "The browser test is left out: it needs chromium, emcc, node and npm")
endif()
