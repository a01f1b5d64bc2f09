# vostel_add_subfolders(): adds every folder below the current one that has a CMakeLists.txt,
# in name order, so that a new program, test group or package needs no edit elsewhere.
include_guard(GLOBAL)
function(vostel_add_subfolders)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
