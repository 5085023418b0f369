# Helpers shared by every subsystem's CMakeLists.txt.
#
#   velto_shared_library(<target> VERSION_NODE <node> [OUTPUT_SUBDIR <dir>])
#       Gives a shared library its own symbol version (so two builds of one
#       library never bind to each other's symbols) and, optionally, a
#       subfolder of build/<preset>/lib (the 1999 family lives in lib/1999).
#   velto_add_gtest(<name> SOURCES ... [LIBRARIES ...] [ENVIRONMENT ...])
#       A GoogleTest program registered with CTest; each test runs in a fresh
#       scratch directory, and the program starts in one of its own. It runs
#       headless (VELTO_DISPLAY=none), whatever display the shell has. With
#       BUILD_TESTING off the target is still defined (callers may add to it)
#       but left out of the default build and not registered.
#   velto_add_display_test(<name> SOURCES ... [LIBRARIES ...] [ENVIRONMENT ...])
#       The same for a program that shows real windows: it gets the label
#       "display", runs with VELTO_DISPLAY=screen on the test display (see
#       velto_display_command) and fails when there is none. Display tests
#       run one at a time (they share the server's focus and mouse).
#   velto_display_command(<var> <command> ...)
#       Sets <var> to the command run through testing/with_display.sh, which
#       gives it the X server of ./test.sh (VELTO_TEST_DISPLAY) or starts an
#       Xvfb with a window manager of its own on a free display number, and
#       fails (never skips) when no server can be had.
#   velto_add_fuzzer(<name> SOURCES ... [LIBRARIES ...])
#       A libFuzzer target, built only in the fuzz preset, registered with
#       CTest as a short bounded run over fuzz/corpus/<name>.
#   velto_write_if_changed(<file> <content>)
#       Writes a generated file only when its content differs, so that
#       configuring again with nothing changed rebuilds and relinks nothing.

function(velto_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

function(velto_shared_library target)
  cmake_parse_arguments(ARG "" "VERSION_NODE;OUTPUT_SUBDIR" "" ${ARGN})
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  velto_write_if_changed(${map} "${ARG_VERSION_NODE} {\n  global: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  # clang leaves the sanitizer runtime to the executable, so only the other
  # builds can insist that a library resolves all its symbols.
  if(NOT VELTO_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  # For tests that check the node: $<TARGET_PROPERTY:target,VELTO_VERSION_NODE>.
  set_target_properties(${target} PROPERTIES VELTO_VERSION_NODE ${ARG_VERSION_NODE})
  if(ARG_OUTPUT_SUBDIR)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/${ARG_OUTPUT_SUBDIR})
  endif()
endfunction()

function(velto_display_command var)
  set(${var} ${CMAKE_SOURCE_DIR}/testing/with_display.sh ${ARGN} PARENT_SCOPE)
endfunction()

function(velto_add_gtest name)
  if(VELTO_FUZZ)
    return()
  endif()
  # DISPLAY_TEST: what velto_add_display_test asks for.
  cmake_parse_arguments(ARG "DISPLAY_TEST" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Never listed among the products (cmake/VeltoProducts.cmake).
  set_target_properties(${name} PROPERTIES VELTO_TEST_PROGRAM TRUE)
  target_link_libraries(${name} PRIVATE velto_gtest_main GTest::gtest GTest::gmock
                        ${ARG_LIBRARIES})
  if(NOT BUILD_TESTING)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set(work ${CMAKE_BINARY_DIR}/scratch/${name})
  file(MAKE_DIRECTORY ${work})
  if(NOT ARG_DISPLAY_TEST)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${work})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900
                         ENVIRONMENT "VELTO_DISPLAY=none;${ARG_ENVIRONMENT}")
    return()
  endif()
  velto_display_command(command $<TARGET_FILE:${name}>)
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${work})
  if(VELTO_SANITIZE)
    # The display's system libraries (and an embedded interpreter) keep what
    # they allocated until exit.
    set(supp ${CMAKE_BINARY_DIR}/lsan_display.supp)
    file(READ ${CMAKE_SOURCE_DIR}/testing/lsan_python.supp python_supp)
    file(READ ${CMAKE_SOURCE_DIR}/testing/lsan_display.supp display_supp)
    file(WRITE ${supp} "${python_supp}${display_supp}")
    list(PREPEND ARG_ENVIRONMENT "LSAN_OPTIONS=suppressions=${supp}:print_suppressions=0")
  endif()
  # One display test at a time: they share the server, its focus and its mouse.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS display RESOURCE_LOCK velto_display
                       ENVIRONMENT "VELTO_DISPLAY=screen;${ARG_ENVIRONMENT}")
endfunction()

function(velto_add_display_test name)
  velto_add_gtest(${name} DISPLAY_TEST ${ARGN})
endfunction()

set(VELTO_FUZZ_SECONDS 15 CACHE STRING "Seconds each fuzz target runs in the smoke run")

function(velto_add_fuzzer name)
  if(NOT VELTO_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/scratch/${name})
  set(seeds ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus in ${seeds}")
  endif()
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${VELTO_FUZZ_SECONDS} -rss_limit_mb=2048
                   -print_final_stats=1 ${work}/corpus ${seeds}
           WORKING_DIRECTORY ${work})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
