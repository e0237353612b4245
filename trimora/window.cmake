# The main window of Trimora: CMainDlg, its template and pictures, and RunMainWindow. Included by
# trimora/CMakeLists.txt; defines trimora_window.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(trimora_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_dlg.h
  ${CMAKE_CURRENT_LIST_DIR}/main_dlg_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../resources/trimora/trimora_window.qrc)
set_target_properties(trimora_window PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(trimora_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(trimora_window PUBLIC
  kelvane_ui kelvane_core trimora_startup kelvane_platform_qt Qt6::Widgets)

# Times the window on a large picture and takes the documentation's screenshot (bench/).
set(TRIMORA_WINDOW_BENCH ${CMAKE_CURRENT_LIST_DIR}/../bench/trimora_window_bench.cpp)
if(EXISTS ${TRIMORA_WINDOW_BENCH})
  add_executable(trimora_window_bench ${TRIMORA_WINDOW_BENCH})
  target_link_libraries(trimora_window_bench PRIVATE trimora_window)
endif()
