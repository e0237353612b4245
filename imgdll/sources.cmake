# Which sources make which part of imgdll; included by imgdll/ and by the fuzz build.
#   IMGDLL_CORE_SOURCES      everything the shared library holds itself
#   IMGDLL_TIFF_SOURCES      the TIFF reader (libimgdll_tiff.so beside the shared library)
#   IMGDLL_QUANTIZE_SOURCES  ImgQuantize (libimgdll_quantize.so)
#   IMGDLL_STATIC_SOURCES    all of it in one piece, for static builds
# New codecs and operations under src/ join the core without an edit here. What several codecs
# share (file access, bounded byte views, the in-memory reader body) lives in src/codec_io/.
set(IMGDLL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
file(GLOB_RECURSE IMGDLL_CORE_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/*.cpp)
file(GLOB_RECURSE IMGDLL_TIFF_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/tiff/*.cpp)
file(GLOB_RECURSE IMGDLL_QUANTIZE_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/quantize/*.cpp)
set(IMGDLL_DEFERRED_BINDINGS ${IMGDLL_SOURCE_DIR}/deferred/deferred_bindings.cpp)
set(IMGDLL_LINKED_BINDINGS ${IMGDLL_SOURCE_DIR}/deferred/linked_bindings.cpp)
list(REMOVE_ITEM IMGDLL_CORE_SOURCES ${IMGDLL_TIFF_SOURCES} ${IMGDLL_QUANTIZE_SOURCES}
  ${IMGDLL_DEFERRED_BINDINGS} ${IMGDLL_LINKED_BINDINGS})
set(IMGDLL_STATIC_SOURCES ${IMGDLL_CORE_SOURCES} ${IMGDLL_TIFF_SOURCES} ${IMGDLL_QUANTIZE_SOURCES}
  ${IMGDLL_LINKED_BINDINGS})
