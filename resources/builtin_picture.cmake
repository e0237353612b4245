# kelvane_add_builtin_picture(TARGET PROGRAM): builds PROGRAM_picture_generator from
# resources/PROGRAM/make_builtin_picture.cpp and adds to TARGET the C++ source it writes at build
# time (the program's built-in picture, bitmap resource 132, as BMP bytes).
function(kelvane_add_builtin_picture target program)
  add_executable(${program}_picture_generator
    ${CMAKE_SOURCE_DIR}/resources/${program}/make_builtin_picture.cpp)
  set(picture_source ${CMAKE_CURRENT_BINARY_DIR}/builtin_picture_data.cpp)
  add_custom_command(OUTPUT ${picture_source}
    COMMAND ${program}_picture_generator ${picture_source}
    DEPENDS ${program}_picture_generator
    COMMENT "Generating the built-in picture of ${program}"
    VERBATIM)
  target_sources(${target} PRIVATE ${picture_source})
endfunction()
