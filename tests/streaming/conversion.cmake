# Text and binary form conversion, the converter program, real form files.
vostel_add_test(conversion_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/conversion_test.cpp ${CMAKE_CURRENT_LIST_DIR}/conversion_corpus_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/extended_test.cpp)
add_dependencies(conversion_tests formconv)
