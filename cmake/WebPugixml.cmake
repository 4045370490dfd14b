# pugixml for the browser build, compiled from the source of Debian's package, which
# scripts/setup-web.sh unpacks into the build folder (DH_PUGIXML_SOURCE names another).
set(DH_PUGIXML_SOURCE "${CMAKE_BINARY_DIR}/pugixml-src" CACHE PATH "pugixml's unpacked source")
if(NOT EXISTS "${DH_PUGIXML_SOURCE}/src/pugixml.cpp")
  message(FATAL_ERROR "pugixml's source is not in ${DH_PUGIXML_SOURCE}: run scripts/setup-web.sh")
endif()
add_library(dh_pugixml STATIC "${DH_PUGIXML_SOURCE}/src/pugixml.cpp")
target_include_directories(dh_pugixml SYSTEM PUBLIC "${DH_PUGIXML_SOURCE}/src")
# The game reads its documents without XPath: leaving it out makes the page's program smaller.
target_compile_definitions(dh_pugixml PUBLIC PUGIXML_NO_XPATH)
