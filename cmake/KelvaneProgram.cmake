# kelvane_add_program(<program> STARTUP <sources...> [SUBDIRS <dirs...>])
#
# One program of the suite, laid out as trimora/ and tessaly/ are: <program>_startup (start-up
# and the unattended runs, from STARTUP, with the built-in picture), SUBDIRS (what the window
# builds on), the window library <program>_window from window/, the window module
# <program>_window_module (window/program_services.cpp), and the program itself
# (startup/main.cpp, program_info.cpp, window_module_loader.cpp), which links no GUI library: it
# loads the module only to open a window.
include(${CMAKE_SOURCE_DIR}/resources/builtin_picture.cmake)

function(kelvane_add_program program)
  cmake_parse_arguments(ARG "" "" "STARTUP;SUBDIRS" ${ARGN})
  add_library(${program}_startup STATIC ${ARG_STARTUP})
  # The built-in picture (bitmap resource 132) is generated at build time.
  kelvane_add_builtin_picture(${program}_startup ${program})
  target_include_directories(${program}_startup PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${program}_startup PUBLIC kelvane_core kelvane_platform)

  foreach(dir ${ARG_SUBDIRS})
    add_subdirectory(${dir})
  endforeach()
  add_subdirectory(window)

  add_library(${program}_window_module MODULE window/program_services.cpp)
  target_include_directories(${program}_window_module PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${program}_window_module PRIVATE ${program}_window ${program}_startup
    kelvane_platform_qt)

  add_executable(${program} startup/main.cpp startup/program_info.cpp
    startup/window_module_loader.cpp)
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${program} PRIVATE KELVANE_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${program} PRIVATE ${program}_startup kelvane_platform ${CMAKE_DL_LIBS})
  add_dependencies(${program} ${program}_window_module)
endfunction()
