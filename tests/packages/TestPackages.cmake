# Helpers for the design packages and resources that tests build.
include_guard(GLOBAL)

# vostel_test_package(<name> <add_design_package arguments>...): a design package for tests.
function(vostel_test_package name)
  add_design_package(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VOSTEL_TEST_PACKAGES ${name})
endfunction()

# vostel_test_icons(<out.res> NAME COLOR TEXT [NAME COLOR TEXT]...): a resource file with one
# palette bitmap per NAME, drawn by mkres at build time.
function(vostel_test_icons out)
  set(args ${ARGN})
  set(bitmaps "")
  set(outputs "")
  set(commands "")
  while(args)
    list(POP_FRONT args name color text)
    set(bmp ${CMAKE_CURRENT_BINARY_DIR}/${name}.bmp)
    list(APPEND commands COMMAND mkres --make-icon ${bmp} ${color} ${text})
    list(APPEND bitmaps --bitmap ${name} ${bmp})
  endwhile()
  add_custom_command(OUTPUT ${out}
    ${commands}
    COMMAND mkres ${out} ${bitmaps}
    DEPENDS mkres
    COMMENT "Drawing palette bitmaps for ${out}")
endfunction()
