# One static library per layer. Sources are picked up by folder, so a new
# file needs no edit here. The layers are ordered
#
#   core < platform < render < mm < gui < app
#
# and each links only the ones below it; a lower layer reaches up only through
# hooks that an upper one installs (tools/check_layers.sh keeps the includes
# that way).

function(hm_layer name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(_own ${_src})
  list(FILTER _own EXCLUDE REGEX "/wrap_[^/]*\\.cpp$")
  add_library(${name} STATIC ${_own})
  hm_unity(${name})
  target_compile_options(${name} PRIVATE ${HM_COVERAGE_FLAGS})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/common_pch.h)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
  target_link_libraries(${name} PUBLIC hm::deps)
  # Script bindings live in wrap_*.cpp files beside what they bind; only they
  # pull in luabind. They build as an object library of their own that
  # precompiles luabind's headers, so that the layer's other files (compiled
  # in unity batches) never see them.
  set(_wrap ${_src})
  list(FILTER _wrap INCLUDE REGEX "/wrap_[^/]*\\.cpp$")
  if(_wrap)
    add_library(${name}_bindings OBJECT ${_wrap})
    target_include_directories(${name}_bindings PRIVATE ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR} ${ARGN})
    target_compile_definitions(${name}_bindings PRIVATE LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
    target_link_libraries(${name}_bindings PRIVATE hm::deps)
    target_compile_options(${name}_bindings PRIVATE ${HM_COVERAGE_FLAGS})
    if(HM_BINDINGS_PCH_FROM)
      target_precompile_headers(${name}_bindings REUSE_FROM ${HM_BINDINGS_PCH_FROM})
    else()
      target_precompile_headers(${name}_bindings PRIVATE ${CMAKE_SOURCE_DIR}/cmake/luabind_pch.h)
    endif()
    set(HM_BINDINGS_PCH_FROM ${name}_bindings PARENT_SCOPE)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_bindings>)
  endif()
endfunction()

# Xlib's macros (None, Status, Bool, True...) must not meet the other files
# of a unity unit.
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/platform/DisplayLoss.cpp
                            ${CMAKE_SOURCE_DIR}/engine/platform/ForeignWindow.cpp
                            ${CMAKE_SOURCE_DIR}/engine/platform/WindowPlacement.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
hm_layer(hm_core     engine/core)
hm_layer(hm_platform engine/platform)
hm_layer(hm_render   engine/render)
hm_layer(hm_mm       engine/mm)
hm_layer(hm_gui      engine/gui)
hm_layer(hm_app      engine/app)

target_link_libraries(hm_platform PUBLIC hm_core)
target_link_libraries(hm_render   PUBLIC hm_platform hm_core)
target_link_libraries(hm_mm       PUBLIC hm_render hm_platform hm_core)
target_link_libraries(hm_gui      PUBLIC hm_mm hm_render hm_platform hm_core)
target_link_libraries(hm_app      PUBLIC hm_gui hm_mm hm_render hm_platform hm_core)
# The program's resource manager installs itself from a static object of the
# application layer; this keeps that object in every program that links the
# layer, whether or not the program names the manager itself.
target_link_options(hm_app INTERFACE "LINKER:--undefined=hm_program_resource_manager")

add_library(hm_engine INTERFACE)
target_link_libraries(hm_engine INTERFACE hm_app)

# The game's own sources: src/ holds only the game, one folder per part of
# it (includes name the folder: "ranch/Garden.h"), on top of every engine layer.
hm_layer(hm_game src ${CMAKE_SOURCE_DIR}/src)
target_include_directories(hm_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(hm_game PUBLIC hm_engine)

# Programs: the engine runner, and later the game and the screensaver.
if(EXISTS ${CMAKE_SOURCE_DIR}/engine/app/main.cpp)
  add_executable(hm_engine_run ${CMAKE_SOURCE_DIR}/engine/app/main.cpp)
  target_link_libraries(hm_engine_run PRIVATE hm_engine)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/src/main.cpp)
  add_executable(Hollowmere ${CMAKE_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(Hollowmere PRIVATE hm_game)
  # The screensaver program starts the game beside it as "Hollowmere.dat".
  add_custom_command(TARGET Hollowmere POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink Hollowmere $<TARGET_FILE_DIR:Hollowmere>/Hollowmere.dat)
  # The game reads Settings.xml from the folder it starts in; the one beside
  # the programs points at the content folder, so that the screensaver
  # program started from the build folder runs the game on content/.
  file(READ ${CMAKE_SOURCE_DIR}/content/Settings.xml _settings)
  string(REPLACE "path=\".\"" "path=\"${CMAKE_SOURCE_DIR}/content\"" _settings "${_settings}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/Settings.xml CONTENT "${_settings}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/Settings.xml)
endif()

# The screensaver program: its switches and modes in a library that the
# program and the tests share, with the preview picture built in; its icons
# are copied beside it.
file(GLOB _ss_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/screensaver/*.cpp)
list(FILTER _ss_src EXCLUDE REGEX "/main\\.cpp$")
if(_ss_src)
  set(_ss_bitmap ${CMAKE_BINARY_DIR}/screensaver/PreviewBitmap.cpp)
  add_custom_command(OUTPUT ${_ss_bitmap}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/screensaver/resources/preview.bmp -DOUT=${_ss_bitmap}
            -DNAME=kPreviewBitmap -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/screensaver/resources/preview.bmp ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake)
  add_library(hm_screensaver STATIC ${_ss_src} ${_ss_bitmap})
  target_include_directories(hm_screensaver PUBLIC ${CMAKE_SOURCE_DIR}/screensaver)
  target_link_libraries(hm_screensaver PUBLIC hm_platform hm_core)
  target_compile_options(hm_screensaver PRIVATE ${HM_COVERAGE_FLAGS})
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/screensaver/main.cpp)
  add_executable(HollowmereScreensaver ${CMAKE_SOURCE_DIR}/screensaver/main.cpp)
  target_link_libraries(HollowmereScreensaver PRIVATE hm_screensaver)
  add_custom_command(TARGET HollowmereScreensaver POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/screensaver/resources/icons
            $<TARGET_FILE_DIR:HollowmereScreensaver>/icons)
endif()

# Developer tools built with the engine.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/make_effect_library.cpp)
  add_executable(hm_make_effect_library ${CMAKE_SOURCE_DIR}/tools/make_effect_library.cpp)
  target_link_libraries(hm_make_effect_library PRIVATE hm_engine)
endif()
