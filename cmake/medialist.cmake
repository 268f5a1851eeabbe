# ZARVIK_MEDIA_FILES: every file the media generator writes but the application icons, named as
# in the game's list of media names (common/medianames.h), which a small program prints here.
# The generator's outputs and the install take their lists from it.
set(mediaListSources ${CMAKE_SOURCE_DIR}/tools/mediagen/medialist.cpp
  ${CMAKE_SOURCE_DIR}/common/medianames.cpp ${CMAKE_SOURCE_DIR}/common/textconv.cpp)
try_run(mediaListRan mediaListBuilt ${CMAKE_BINARY_DIR}/medialist SOURCES ${mediaListSources}
  CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}/common
  CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON
  COMPILE_OUTPUT_VARIABLE mediaListBuild RUN_OUTPUT_VARIABLE mediaListOutput)
if(NOT mediaListBuilt OR NOT mediaListRan EQUAL 0)
  message(FATAL_ERROR "The list of media names did not build or run:\n${mediaListBuild}\n${mediaListOutput}")
endif()
string(STRIP "${mediaListOutput}" mediaListOutput)
string(REPLACE "\n" ";" ZARVIK_MEDIA_FILES "${mediaListOutput}")
# a name added or renamed there reconfigures the build
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mediaListSources}
  ${CMAKE_SOURCE_DIR}/common/medianames.h)
