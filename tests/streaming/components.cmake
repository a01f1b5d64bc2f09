# Components written and read through published properties, form resources, the clipboard.
vostel_add_test(component_stream_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_fixtures.cpp
          ${CMAKE_CURRENT_LIST_DIR}/component_stream_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/component_errors_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clipboard_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/form_package_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ident_props_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/char_props_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/form_check_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/form_keep_test.cpp)
add_dependencies(component_stream_tests vostel_test_packages)
