# Finds every library the engine and the game link against. Each one is
# checked by compiling and linking a tiny program, so a missing package is
# named at configure time instead of failing somewhere in the build.
include(CheckCXXSourceCompiles)
find_package(PkgConfig REQUIRED)

set(HM_SETUP_HINT "run: sudo tools/setup.sh")

function(hm_check_dep what package code)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;DEFS" ${ARGN})
  set(CMAKE_REQUIRED_LIBRARIES ${A_LIBS})
  set(CMAKE_REQUIRED_INCLUDES ${A_INCLUDES})
  set(CMAKE_REQUIRED_DEFINITIONS ${A_DEFS})
  set(CMAKE_REQUIRED_QUIET ON)
  string(MAKE_C_IDENTIFIER "HM_HAVE_${what}" var)
  check_cxx_source_compiles("${code}" ${var})
  if(NOT ${var})
    message(FATAL_ERROR "Missing dependency: ${what} (Debian package ${package}); ${HM_SETUP_HINT}")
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
  "extern \"C\" {\n#include <lua.h>\n#include <lauxlib.h>\n#include <lualib.h>\n}\nint main(){lua_State*L=luaL_newstate();luaL_openlibs(L);lua_close(L);return LUA_VERSION_NUM==502?0:1;}"
  LIBS ${LUA_LINK_LIBRARIES} INCLUDES ${LUA_INCLUDE_DIRS})
hm_check_dep(luabind libluabind-dev
  "#include <luabind/luabind.hpp>\nstruct A{int f(){return 1;}};\nint main(){lua_State*L=luaL_newstate();luabind::open(L);luabind::module(L)[luabind::class_<A>(\"A\").def(\"f\",&A::f)];lua_close(L);return 0;}"
  LIBS ${LUABIND_LIB} ${LUA_LINK_LIBRARIES} INCLUDES ${LUA_INCLUDE_DIRS} DEFS -DLUABIND_USE_CXX11)

# Boost (headers, threads)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system filesystem)
hm_check_dep(Boost libboost-thread-dev
  "#include <boost/thread/recursive_mutex.hpp>\n#include <boost/shared_ptr.hpp>\n#include <boost/variant.hpp>\nint main(){boost::recursive_mutex m;m.lock();m.unlock();boost::variant<int,float> v=1;return boost::get<int>(v)-1;}"
  LIBS Boost::thread Boost::system)

# XML
find_library(TINYXML_LIB NAMES tinyxml)
if(NOT TINYXML_LIB)
  message(FATAL_ERROR "Missing dependency: TinyXML (Debian package libtinyxml-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(TinyXML libtinyxml-dev
  "#include <tinyxml.h>\nint main(){TiXmlDocument d;d.Parse(\"<a b='1'/>\");return d.RootElement()?0:1;}"
  LIBS ${TINYXML_LIB})
find_path(RAPIDXML_INCLUDE NAMES rapidxml.hpp PATH_SUFFIXES rapidxml)
if(NOT RAPIDXML_INCLUDE)
  message(FATAL_ERROR "Missing dependency: RapidXML (Debian package librapidxml-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(RapidXML librapidxml-dev
  "#include <rapidxml.hpp>\nint main(){char t[]=\"<a/>\";rapidxml::xml_document<> d;d.parse<0>(t);return d.first_node()?0:1;}"
  INCLUDES ${RAPIDXML_INCLUDE})

# Compression and images
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP minizip)
if(NOT MINIZIP_FOUND)
  message(FATAL_ERROR "Missing dependency: minizip (Debian package libminizip-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(minizip libminizip-dev
  "#include <unzip.h>\nint main(){unzFile f=unzOpen(\"/nonexistent.zip\");return f?1:0;}"
  LIBS ${MINIZIP_LINK_LIBRARIES} ZLIB::ZLIB INCLUDES ${MINIZIP_INCLUDE_DIRS})
find_package(PNG REQUIRED)
hm_check_dep(libpng libpng-dev
  "#include <png.h>\nint main(){return png_access_version_number()>0?0:1;}"
  LIBS PNG::PNG)
find_package(JPEG REQUIRED)
hm_check_dep(libjpeg-turbo libjpeg62-turbo-dev
  "#include <cstdio>\n#include <jpeglib.h>\nint main(){jpeg_decompress_struct c;jpeg_error_mgr e;c.err=jpeg_std_error(&e);jpeg_create_decompress(&c);jpeg_destroy_decompress(&c);return 0;}"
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
  "#include <vorbis/codec.h>\nint main(){vorbis_info i;vorbis_info_init(&i);vorbis_info_clear(&i);return 0;}"
  LIBS ${OGGVORBIS_LINK_LIBRARIES} INCLUDES ${OGGVORBIS_INCLUDE_DIRS})
hm_check_dep(theora libtheora-dev
  "#include <theora/theoradec.h>\nint main(){th_info i;th_info_init(&i);th_info_clear(&i);return 0;}"
  LIBS ${THEORA_LINK_LIBRARIES} INCLUDES ${THEORA_INCLUDE_DIRS})
# The game's movie player uses libtheora's older decoding interface.
pkg_check_modules(THEORA_LEGACY theora)
if(NOT THEORA_LEGACY_FOUND)
  message(FATAL_ERROR "Missing dependency: libtheora (Debian package libtheora-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(theora_legacy libtheora-dev
  "#include <theora/theora.h>\nint main(){theora_info i;theora_info_init(&i);theora_info_clear(&i);return 0;}"
  LIBS ${THEORA_LEGACY_LINK_LIBRARIES} INCLUDES ${THEORA_LEGACY_INCLUDE_DIRS})
pkg_check_modules(OPENAL openal)
if(NOT OPENAL_FOUND)
  message(FATAL_ERROR "Missing dependency: OpenAL Soft (Debian package libopenal-dev); ${HM_SETUP_HINT}")
endif()
hm_check_dep(OpenAL libopenal-dev
  "#include <AL/al.h>\n#include <AL/alc.h>\nint main(){return alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER)?0:0;}"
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
  "#include <SDL.h>\nint main(){SDL_version v;SDL_GetVersion(&v);return v.major==2?0:1;}"
  LIBS ${SDL2_LINK_LIBRARIES} INCLUDES ${SDL2_INCLUDE_DIRS})
hm_check_dep(OpenGL libgl-dev
  "#include <GL/gl.h>\nint main(){return glGetError()==GL_NO_ERROR?0:0;}"
  LIBS OpenGL::GL)

# Xlib: the screensaver's preview draws into a window another program owns.
find_package(X11)
if(NOT X11_FOUND)
  message(FATAL_ERROR "Missing dependency: Xlib (Debian package libx11-dev); ${HM_SETUP_HINT}")
endif()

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
  ${SDL2_LINK_LIBRARIES} OpenGL::GL X11::X11 Threads::Threads ${CMAKE_DL_LIBS})
if(TARGET OpenGL::EGL)
  target_link_libraries(hm_deps INTERFACE OpenGL::EGL)
endif()
