# What `cmake --install` puts under the prefix, in the standard layout, and the Debian package
# CPack makes from it. Everything is found relative to the programs, so the installed tree works
# from any prefix and can be moved as a whole:
#
#   bin/            trimora, tessaly, imgconvert, tips_VEXALD.txt (beside trimora, where the tip
#                   dialog reads it), 3DQuoxel and 3DZendrel (links into the launchers' runtime)
#   LIBDIR/         libimgdll with its deferred modules and its CMYK profile, libBrozel
#   LIBDIR/kelvane/ the programs' window modules; runtime/ the launchers' runtime folder
#                   (bin/ with libjavai and the message box plug-in, Quoxel/ and Zendrel/ for the
#                   applications' jars)
#   include/kelvane/, LIBDIR/pkgconfig/imgdll.pc    for programs built on libimgdll
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1

set(KELVANE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/kelvane)
set(KELVANE_RUNTIME_DIR ${KELVANE_MODULE_DIR}/runtime)
file(RELATIVE_PATH KELVANE_MODULE_DIR_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KELVANE_MODULE_DIR})

# The programs.
install(TARGETS trimora tessaly imgconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The window modules, looked for in the module folder relative to the program.
foreach(program trimora tessaly)
  target_compile_definitions(${program} PRIVATE
    KELVANE_MODULE_DIR_FROM_BIN="${KELVANE_MODULE_DIR_FROM_BIN}")
  set_target_properties(${program}_window_module PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${program}_window_module LIBRARY DESTINATION ${KELVANE_MODULE_DIR})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/trimora/tips_VEXALD.txt
        DESTINATION ${CMAKE_INSTALL_BINDIR})

# The imaging library, its modules (found beside it) and its development files.
set_target_properties(imgdll_shared imgdll_tiff imgdll_quantize imgdll_heif imgdll_jxl
  PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(imgdll_shared PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 1)
install(TARGETS imgdll_shared imgdll_tiff imgdll_quantize imgdll_heif imgdll_jxl
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The CMYK profile for CMYK pictures without one of their own, looked for beside the library.
install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/imgdll_cmyk.icc DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/imgdll/include/imaging_library.h
              ${CMAKE_SOURCE_DIR}/imgdll/include/imaging_library_handle.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvane)
file(RELATIVE_PATH KELVANE_PREFIX_FROM_PKGCONFIG /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_SOURCE_DIR}/packaging/imgdll.pc.in ${CMAKE_BINARY_DIR}/packaging/imgdll.pc
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/imgdll.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The file dialog library the Java applications load.
install(TARGETS Brozel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The launchers in their runtime folder, reached through links in bin/.
install(TARGETS 3DQuoxel 3DZendrel javai kelvane_launcher_qtbox
        RUNTIME DESTINATION ${KELVANE_RUNTIME_DIR}/bin
        LIBRARY DESTINATION ${KELVANE_RUNTIME_DIR}/bin)
install(DIRECTORY DESTINATION ${KELVANE_RUNTIME_DIR}/Quoxel)
install(DIRECTORY DESTINATION ${KELVANE_RUNTIME_DIR}/Zendrel)
file(RELATIVE_PATH runtime_bin_from_bin /${CMAKE_INSTALL_BINDIR} /${KELVANE_RUNTIME_DIR}/bin)
foreach(launcher 3DQuoxel 3DZendrel)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/links)
  file(CREATE_LINK ${runtime_bin_from_bin}/${launcher}
       ${CMAKE_BINARY_DIR}/packaging/links/${launcher} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/links/${launcher}
          DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop integration: menu entries, theme icons made from the program icons, AppStream
# metadata and manual pages.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(make_theme_icons ${CMAKE_SOURCE_DIR}/resources/make_theme_icons.cpp)
target_link_libraries(make_theme_icons PRIVATE Qt6::Gui)
foreach(program trimora tessaly)
  set(icon ${CMAKE_SOURCE_DIR}/resources/${program}/icons/icon128.xpm)
  set(icons ${CMAKE_BINARY_DIR}/packaging/icons/${program})
  add_custom_command(OUTPUT ${icons}/256x256/apps/${program}.png
    COMMAND make_theme_icons ${icon} ${icons} ${program}
    DEPENDS make_theme_icons ${icon}
    COMMENT "Drawing ${program}'s theme icons"
    VERBATIM)
  add_custom_target(${program}_theme_icons ALL DEPENDS ${icons}/256x256/apps/${program}.png)
  install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/${program}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/com.kelvane.${program}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# cpack -G DEB: one package of the whole suite, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kelvane-suite)
set(CPACK_PACKAGE_VENDOR Kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Photo preparation and texture tools by Kelvane")
set(CPACK_PACKAGE_DESCRIPTION
    "Trimora prepares a photo for e-mail or the web: crop, zoom, resize, rotate, smooth or \
sharpen, lighten or darken, and save as JPEG, PNG or BMP. Tessaly makes square textures for 3D \
scenes. 3DQuoxel and 3DZendrel start Kelvane's Java applications, which show file dialogs \
through libBrozel.")
set(CPACK_PACKAGE_CONTACT "Kelvane <support@kelvane.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "openjdk-17-jre-headless")
# Stripped binaries, as Debian's own packages carry; the debug information stays in the build.
set(CPACK_STRIP_FILES ON)

include(CPack)
