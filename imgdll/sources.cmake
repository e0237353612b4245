# Which sources make which part of imgdll; included by imgdll/ and by the fuzz build.
#   IMGDLL_CORE_SOURCES      everything the shared library holds itself
#   IMGDLL_TIFF_SOURCES      the TIFF reader (libimgdll_tiff.so beside the shared library)
#   IMGDLL_QUANTIZE_SOURCES  ImgQuantize (libimgdll_quantize.so)
#   IMGDLL_HEIF_SOURCES      the HEIF/AVIF reader and the AVIF writer (libimgdll_heif.so)
#   IMGDLL_JXL_SOURCES       the JPEG XL reader (libimgdll_jxl.so)
#   IMGDLL_STATIC_SOURCES    all of it in one piece, for static builds
# New codecs and operations under src/ join the core without an edit here. What several codecs
# share (file access, bounded byte views, the in-memory reader body) lives in src/codec_io/.
set(IMGDLL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
file(GLOB_RECURSE IMGDLL_CORE_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/*.cpp)
file(GLOB_RECURSE IMGDLL_TIFF_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/tiff/*.cpp)
file(GLOB_RECURSE IMGDLL_QUANTIZE_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/quantize/*.cpp)
file(GLOB_RECURSE IMGDLL_HEIF_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/heif/*.cpp)
file(GLOB_RECURSE IMGDLL_JXL_SOURCES CONFIGURE_DEPENDS ${IMGDLL_SOURCE_DIR}/jxl/*.cpp)
set(IMGDLL_DEFERRED_BINDINGS ${IMGDLL_SOURCE_DIR}/deferred/deferred_bindings.cpp)
set(IMGDLL_LINKED_BINDINGS ${IMGDLL_SOURCE_DIR}/deferred/linked_bindings.cpp)
list(REMOVE_ITEM IMGDLL_CORE_SOURCES ${IMGDLL_TIFF_SOURCES} ${IMGDLL_QUANTIZE_SOURCES}
  ${IMGDLL_HEIF_SOURCES} ${IMGDLL_JXL_SOURCES} ${IMGDLL_DEFERRED_BINDINGS}
  ${IMGDLL_LINKED_BINDINGS})
set(IMGDLL_STATIC_SOURCES ${IMGDLL_CORE_SOURCES} ${IMGDLL_TIFF_SOURCES} ${IMGDLL_QUANTIZE_SOURCES}
  ${IMGDLL_HEIF_SOURCES} ${IMGDLL_JXL_SOURCES} ${IMGDLL_LINKED_BINDINGS})

# The codec libraries of each part and Highway (the pixel kernels' vector instructions), as
# pkg-config modules (the build stops with the name of the Debian package to install when one is
# missing).
function(imgdll_find_codec_libraries)
  find_package(PkgConfig REQUIRED)
  foreach(entry "HWY:libhwy:libhwy-dev" "LIBDEFLATE:libdeflate:libdeflate-dev"
                "LCMS2:lcms2:liblcms2-dev" "WEBP:libwebp:libwebp-dev"
                "WEBPMUX:libwebpmux:libwebp-dev" "WEBPDEMUX:libwebpdemux:libwebp-dev"
                "HEIF:libheif:libheif-dev" "JXL:libjxl:libjxl-dev"
                "JXL_THREADS:libjxl_threads:libjxl-dev")
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 prefix)
    list(GET parts 1 module)
    list(GET parts 2 package)
    if(NOT TARGET PkgConfig::${prefix})
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
      if(NOT ${prefix}_FOUND)
        message(FATAL_ERROR "${module} not found: install the Debian package ${package} "
                            "(scripts/install-deps.sh installs everything the build needs)")
      endif()
    endif()
  endforeach()
endfunction()
