# Adds the listed child folders of PARENT, in the order given. Every folder of
# PARENT that holds a CMakeLists.txt must be listed: a new component's folder
# that was not added to its parent's list stops the configuration with its name,
# instead of silently building without it.
function(dtr_add_subdirectories parent)
  set(listed ${ARGN})
  foreach(child IN LISTS listed)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt)
      message(FATAL_ERROR "${parent}/${child} is listed in ${CMAKE_CURRENT_LIST_FILE} but has no CMakeLists.txt")
    endif()
    add_subdirectory(${parent}/${child})
  endforeach()
  file(GLOB present LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${parent}
       ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*)
  foreach(child IN LISTS present)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt AND NOT child IN_LIST listed)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${child} has a CMakeLists.txt but is not listed: "
                          "add \"${child}\" to dtr_add_subdirectories(${parent} ...) in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()

# A GoogleTest executable registered with CTest; GUI tests run offscreen.
function(dtr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest dtr_test_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;DTR_FINGERPRINTS_DIR=${DTR_FINGERPRINTS_DIR}")
endfunction()
