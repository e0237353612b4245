# kelvane_builtin_picture(PROGRAM GENERATOR_SOURCE OUT_VAR): builds the picture generator
# PROGRAM_picture_generator from GENERATOR_SOURCE and sets OUT_VAR to the C++ source it writes
# at build time (the program's built-in picture, bitmap resource 132, as BMP bytes).
function(kelvane_builtin_picture program generator_source out_var)
  add_executable(${program}_picture_generator ${generator_source})
  set(picture_source ${CMAKE_CURRENT_BINARY_DIR}/builtin_picture_data.cpp)
  add_custom_command(OUTPUT ${picture_source}
    COMMAND ${program}_picture_generator ${picture_source}
    DEPENDS ${program}_picture_generator
    COMMENT "Generating the built-in picture of ${program}"
    VERBATIM)
  set(${out_var} ${picture_source} PARENT_SCOPE)
endfunction()
