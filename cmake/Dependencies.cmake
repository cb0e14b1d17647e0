# Finds every library the engine and the game link against. Each one is
# checked by its header and its library files, so a missing package is named
# at configure time instead of failing somewhere in the build. Nothing is
# compiled here: a test program a dependency took seconds each, one at a time,
# while the build's other cores waited.
find_package(PkgConfig REQUIRED)

set(HM_SETUP_HINT "run: sudo tools/setup.sh")

# hm_check_dep(what package HEADER h [LIBS files or targets] [INCLUDES dirs]):
# the header must be found (in INCLUDES or the system's folders) and every
# library given as a file must exist.
function(hm_check_dep what package)
  cmake_parse_arguments(A "" "HEADER" "LIBS;INCLUDES" ${ARGN})
  string(MAKE_C_IDENTIFIER "HM_HEADER_${what}" var)
  find_path(${var} NAMES ${A_HEADER} HINTS ${A_INCLUDES})
  set(_missing "")
  if(NOT ${var})
    set(_missing "no ${A_HEADER}")
  endif()
  foreach(_lib IN LISTS A_LIBS)
    if(NOT TARGET ${_lib} AND NOT EXISTS "${_lib}")
      set(_missing "no library ${_lib}")
    endif()
  endforeach()
  if(_missing)
    message(FATAL_ERROR "Missing dependency: ${what} (Debian package ${package}): ${_missing}; ${HM_SETUP_HINT}")
  endif()
  message(STATUS "Found ${what}")
endfunction()

# Lua 5.2 and luabind (Debian builds luabind for Lua 5.2 with LUABIND_USE_CXX11)
pkg_check_modules(LUA lua5.2)
if(NOT LUA_FOUND)
  message(FATAL_ERROR "Missing dependency: Lua 5.2 (Debian package liblua5.2-dev); ${HM_SETUP_HINT}")
endif()
find_library(LUABIND_LIB NAMES luabind)
if(NOT LUABIND_LIB)
  message(FATAL_ERROR "Missing dependency: luabind (Debian package libluabind-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(Lua52 liblua5.2-dev
  HEADER lua.h
  LIBS ${LUA_LINK_LIBRARIES} INCLUDES ${LUA_INCLUDE_DIRS})
hm_check_dep(luabind libluabind-dev
  HEADER luabind/luabind.hpp
  LIBS ${LUABIND_LIB} ${LUA_LINK_LIBRARIES} INCLUDES ${LUA_INCLUDE_DIRS})

# Boost (headers, threads)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system filesystem)
hm_check_dep(Boost libboost-thread-dev
  HEADER boost/thread/recursive_mutex.hpp
  LIBS Boost::thread Boost::system)

# XML
find_library(TINYXML_LIB NAMES tinyxml)
if(NOT TINYXML_LIB)
  message(FATAL_ERROR "Missing dependency: TinyXML (Debian package libtinyxml-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(TinyXML libtinyxml-dev
  HEADER tinyxml.h
  LIBS ${TINYXML_LIB})
find_path(RAPIDXML_INCLUDE NAMES rapidxml.hpp PATH_SUFFIXES rapidxml)
if(NOT RAPIDXML_INCLUDE)
  message(FATAL_ERROR "Missing dependency: RapidXML (Debian package librapidxml-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(RapidXML librapidxml-dev
  HEADER rapidxml.hpp
  INCLUDES ${RAPIDXML_INCLUDE})

# Compression and images
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP minizip)
if(NOT MINIZIP_FOUND)
  message(FATAL_ERROR "Missing dependency: minizip (Debian package libminizip-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(minizip libminizip-dev
  HEADER unzip.h
  LIBS ${MINIZIP_LINK_LIBRARIES} ZLIB::ZLIB INCLUDES ${MINIZIP_INCLUDE_DIRS})
find_package(PNG REQUIRED)
hm_check_dep(libpng libpng-dev
  HEADER png.h
  LIBS PNG::PNG)
find_package(JPEG REQUIRED)
hm_check_dep(libjpeg-turbo libjpeg62-turbo-dev
  HEADER jpeglib.h
  LIBS JPEG::JPEG)

# Ogg, Vorbis, Theora, OpenAL
pkg_check_modules(OGGVORBIS vorbisfile vorbis ogg)
pkg_check_modules(THEORA theoradec)
if(NOT OGGVORBIS_FOUND)
  message(FATAL_ERROR "Missing dependency: libogg/libvorbis (Debian packages libogg-dev libvorbis-dev); ${HM_SETUP_HINT}")
endif()
if(NOT THEORA_FOUND)
  message(FATAL_ERROR "Missing dependency: libtheora (Debian package libtheora-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(vorbis libvorbis-dev
  HEADER vorbis/codec.h
  LIBS ${OGGVORBIS_LINK_LIBRARIES} INCLUDES ${OGGVORBIS_INCLUDE_DIRS})
hm_check_dep(theora libtheora-dev
  HEADER theora/theoradec.h
  LIBS ${THEORA_LINK_LIBRARIES} INCLUDES ${THEORA_INCLUDE_DIRS})
# The game's movie player uses libtheora's older decoding interface.
pkg_check_modules(THEORA_LEGACY theora)
if(NOT THEORA_LEGACY_FOUND)
  message(FATAL_ERROR "Missing dependency: libtheora (Debian package libtheora-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(theora_legacy libtheora-dev
  HEADER theora/theora.h
  LIBS ${THEORA_LEGACY_LINK_LIBRARIES} INCLUDES ${THEORA_LEGACY_INCLUDE_DIRS})
pkg_check_modules(OPENAL openal)
if(NOT OPENAL_FOUND)
  message(FATAL_ERROR "Missing dependency: OpenAL Soft (Debian package libopenal-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(OpenAL libopenal-dev
  HEADER AL/al.h
  LIBS ${OPENAL_LINK_LIBRARIES} INCLUDES ${OPENAL_INCLUDE_DIRS})

# SDL2 and OpenGL
pkg_check_modules(SDL2 sdl2)
if(NOT SDL2_FOUND)
  message(FATAL_ERROR "Missing dependency: SDL2 (Debian package libsdl2-dev); ${HM_SETUP_HINT}")
endif()
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL COMPONENTS OpenGL EGL)
if(NOT OpenGL_OpenGL_FOUND)
  message(FATAL_ERROR "Missing dependency: OpenGL (Debian package libgl-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(SDL2 libsdl2-dev
  HEADER SDL.h
  LIBS ${SDL2_LINK_LIBRARIES} INCLUDES ${SDL2_INCLUDE_DIRS})
hm_check_dep(OpenGL libgl-dev
  HEADER GL/gl.h
  LIBS OpenGL::GL)

# Xlib: the screensaver's preview draws into a window another program owns.
# (CMake's own search for it compiles five test programs for libraries the
# preview does not use.)
find_library(X11_LIB NAMES X11)
hm_check_dep(Xlib libx11-dev HEADER X11/Xlib.h LIBS ${X11_LIB})
add_library(hm_x11 INTERFACE)
target_link_libraries(hm_x11 INTERFACE ${X11_LIB})

find_package(Threads REQUIRED)

add_library(hm_deps INTERFACE)
add_library(hm::deps ALIAS hm_deps)
target_include_directories(hm_deps SYSTEM INTERFACE
  ${LUA_INCLUDE_DIRS} ${RAPIDXML_INCLUDE} ${MINIZIP_INCLUDE_DIRS}
  ${OGGVORBIS_INCLUDE_DIRS} ${THEORA_INCLUDE_DIRS} ${OPENAL_INCLUDE_DIRS} ${SDL2_INCLUDE_DIRS})
target_compile_definitions(hm_deps INTERFACE GL_GLEXT_PROTOTYPES)
target_link_libraries(hm_deps INTERFACE
  ${LUABIND_LIB} ${LUA_LINK_LIBRARIES}
  Boost::thread Boost::system Boost::filesystem
  ${TINYXML_LIB} ${MINIZIP_LINK_LIBRARIES} ZLIB::ZLIB PNG::PNG JPEG::JPEG
  ${THEORA_LINK_LIBRARIES} ${THEORA_LEGACY_LINK_LIBRARIES} ${OGGVORBIS_LINK_LIBRARIES} ${OPENAL_LINK_LIBRARIES}
  ${SDL2_LINK_LIBRARIES} OpenGL::GL hm_x11 Threads::Threads ${CMAKE_DL_LIBS})
if(TARGET OpenGL::EGL)
  target_link_libraries(hm_deps INTERFACE OpenGL::EGL)
endif()
