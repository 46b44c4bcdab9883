# sd_add_test(NAME <name> SOURCES <files...> LIBS <targets...> LABELS <labels...>
#             [ENGINES sqlite pg] [TIMEOUT <seconds>])
#
# Builds one QtTest executable and registers it with ctest on Qt's offscreen
# platform. With ENGINES the same executable is registered once per database
# engine (<name>_sqlite, <name>_pg); the test reads SHOPDESK_TEST_ENGINE to
# know which one it runs against, and each registration gets the engine's
# name as an extra label.
function(sd_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENGINES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE sd_testsupport Qt6::Test ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "QT_QPA_PLATFORM=offscreen" "SHOPDESK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "SHOPDESK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_ENGINES)
    foreach(engine IN LISTS T_ENGINES)
      add_test(NAME ${T_NAME}_${engine} COMMAND ${T_NAME})
      set_tests_properties(${T_NAME}_${engine} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS};${engine}"
        ENVIRONMENT "${env};SHOPDESK_TEST_ENGINE=${engine}")
    endforeach()
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES
      TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ENVIRONMENT "${env}")
  endif()
endfunction()
