# Scripting modules and their Python-level tests.
#
#   velto_python_module(<target> MODULE_NAME <name> SOURCES ... [LIBRARIES ...]
#                       [OUTPUT_SUBDIR <dir>])
#       A scripting module: a MODULE library whose file is <name> with the
#       interpreter's extension suffix (Vkitc.cpython-311-x86_64-linux-gnu.so),
#       in build/<preset>/lib or build/<preset>/lib/<dir>, so that `import <name>`
#       finds it with that folder on PYTHONPATH. It never links libpython (the
#       interpreter that loads it carries its own) and exports only its entry
#       points (PyInit_<name>, init<name>); it links the argument glue
#       velto_pyglue and LIBRARIES privately. Several targets may build one
#       module name for different families. A CTest test <target>_exports
#       checks the built file: no libpython needed, both entry points
#       exported.
#   velto_add_pytest(<name> SCRIPT <file.py> [PYTHONPATH <dir> ...]
#                    [ENVIRONMENT <VAR=value> ...])
#       A Python unittest file registered with CTest, run by the configured
#       interpreter (/usr/bin/python3) in a scratch folder of its own, with the
#       given folders (each family's lib folder) and testing/python on
#       PYTHONPATH. Under the asan preset the interpreter runs with the
#       sanitizer runtimes preloaded, so the modules it imports are checked
#       too; leak detection is off there, because the interpreter itself is not
#       built for the sanitizer and leaves its own allocations behind at exit
#       (the modules' own leaks are caught by the GoogleTest programs, which
#       call module functions directly; see testing/embedded_python.h).
#       The test runs headless (VELTO_DISPLAY=none) unless DISPLAY_TEST is
#       given: then it gets the label "display", runs on the test display
#       through testing/with_display.sh with VELTO_DISPLAY=screen, and fails
#       when no X server can be had.
#       Nothing is registered when BUILD_TESTING is off.

set(VELTO_PYTHON_EXTENSION_SUFFIX ".${Python3_SOABI}.so")
if(NOT Python3_SOABI)
  set(VELTO_PYTHON_EXTENSION_SUFFIX ".so")
endif()

function(velto_python_module target)
  cmake_parse_arguments(ARG "" "MODULE_NAME;OUTPUT_SUBDIR" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_MODULE_NAME)
    message(FATAL_ERROR "velto_python_module(${target}): MODULE_NAME is required")
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE Python3::Module velto_pyglue ${ARG_LIBRARIES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  set(output_dir ${CMAKE_BINARY_DIR}/lib)
  if(ARG_OUTPUT_SUBDIR)
    set(output_dir ${output_dir}/${ARG_OUTPUT_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_MODULE_NAME}
    PREFIX ""
    SUFFIX "${VELTO_PYTHON_EXTENSION_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    # The family's libraries sit beside the module.
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    # For the install rules (cmake/VeltoInstall.cmake).
    VELTO_MODULE_NAME ${ARG_MODULE_NAME}
    VELTO_MODULE_SUBDIR "${ARG_OUTPUT_SUBDIR}")
  if(BUILD_TESTING)
    add_test(NAME ${target}_exports
             COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${target}> -DNAME=${ARG_MODULE_NAME}
                     -P ${CMAKE_SOURCE_DIR}/cmake/VeltoModuleCheck.cmake)
  endif()
endfunction()

if(VELTO_SANITIZE)
  # The sanitizer runtimes must be the first libraries of a process that did
  # not link them (the interpreter), so they are preloaded.
  foreach(runtime asan ubsan)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${runtime}.so
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND VELTO_SANITIZER_PRELOAD ${path})
  endforeach()
  list(JOIN VELTO_SANITIZER_PRELOAD ":" VELTO_SANITIZER_PRELOAD)
endif()

function(velto_add_pytest name)
  if(VELTO_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY_TEST" "SCRIPT" "PYTHONPATH;ENVIRONMENT" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(path ${ARG_PYTHONPATH} ${CMAKE_SOURCE_DIR}/testing/python)
  list(JOIN path ":" path)
  set(work ${CMAKE_BINARY_DIR}/scratch/${name})
  file(MAKE_DIRECTORY ${work})
  set(command ${Python3_EXECUTABLE} -X faulthandler ${script} -v)
  set(display "VELTO_DISPLAY=none")
  if(ARG_DISPLAY_TEST)
    velto_display_command(command ${command})
    set(display "VELTO_DISPLAY=screen")
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${work})
  if(ARG_DISPLAY_TEST)
    set_tests_properties(${name} PROPERTIES LABELS display RESOURCE_LOCK velto_display)
  endif()
  set(environment
    ${display}
    "PYTHONPATH=${path}"
    "PYTHONDONTWRITEBYTECODE=1"
    "PYTHONNOUSERSITE=1")
  if(VELTO_SANITIZE)
    list(APPEND environment
      "LD_PRELOAD=${VELTO_SANITIZER_PRELOAD}"
      # Every object the modules touch is a block of the sanitizer's malloc.
      "PYTHONMALLOC=malloc"
      "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:abort_on_error=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
  list(APPEND environment ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
endfunction()
