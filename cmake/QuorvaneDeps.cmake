# Third-party packages: Debian's, plus the private prefix the bootstrap script fills.
set(QUORVANE_DEPS_DIR ${CMAKE_SOURCE_DIR}/.deps CACHE PATH "Private dependency prefix")
list(PREPEND CMAKE_PREFIX_PATH ${QUORVANE_DEPS_DIR}/ads)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Sql OpenGL
             OpenGLWidgets WebSockets Test Concurrent)
find_package(Qt6Keychain REQUIRED)
find_package(qtadvanceddocking REQUIRED)
# The docking library calls xcb on Linux without naming it among its own libraries; a linker that
# checks a shared library's references (lld) wants it named.
if(UNIX AND NOT APPLE)
  find_library(QUORVANE_XCB_LIBRARY xcb)
  if(QUORVANE_XCB_LIBRARY)
    set_property(TARGET ads::qtadvanceddocking APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${QUORVANE_XCB_LIBRARY})
  endif()
endif()
find_package(mimalloc REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
# The journal binds its hottest writes on the QSQLITE connection's own handle.
find_package(SQLite3 REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
# The gateway frame reader of the data group reads with simdjson; the benchmarks use it as a peer.
find_package(simdjson REQUIRED)
# The film room's MP4 clips: FFmpeg 5.1 of Debian 12 (H.264 through the libx264 inside its
# libavcodec, the native AAC encoder, the mp4 muxer, the pixel and sample converters).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVANE_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
add_library(quorvane_ffmpeg INTERFACE)
target_link_libraries(quorvane_ffmpeg INTERFACE PkgConfig::QUORVANE_FFMPEG)
# The terminal itself only compiles against FFmpeg's headers and opens the libraries on the first
# clip (FfmpegLibraries): linked, they would be mapped into every start with all they pull in.
add_library(quorvane_ffmpeg_headers INTERFACE)
target_include_directories(quorvane_ffmpeg_headers SYSTEM INTERFACE ${QUORVANE_FFMPEG_INCLUDE_DIRS})
target_compile_options(quorvane_ffmpeg_headers INTERFACE ${QUORVANE_FFMPEG_CFLAGS_OTHER})
target_link_libraries(quorvane_ffmpeg_headers INTERFACE ${CMAKE_DL_LIBS})
if(QUORVANE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Header-only packages unpacked from Debian archives.
add_library(quorvane_miniaudio INTERFACE)
target_include_directories(quorvane_miniaudio SYSTEM INTERFACE ${QUORVANE_DEPS_DIR}/headers/usr/include)
add_library(quorvane_rapidfuzz INTERFACE)
target_include_directories(quorvane_rapidfuzz SYSTEM INTERFACE ${QUORVANE_DEPS_DIR}/headers/usr/include)

