# The list of what the system delivers: build/<preset>/products.txt, one file
# a line relative to the build folder (libraries, scripting modules and
# programs), for ./run.sh to show a new user the product.
#
# A product is a shared library, module or program defined outside the
# folders of stand-ins, test helpers, benchmarks and fuzz targets (platform/,
# testing/, bench/, fuzz/ and every tests/ folder), and not a test program
# (velto_add_gtest marks those) nor a demo host (marked VELTO_DEMO_HOST).
# Included once, after every subsystem.

function(_velto_collect_products dir out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
  set(found ${${out}})
  if(NOT "/${relative}/" MATCHES "^/(platform|testing|bench|fuzz)/" AND
     NOT "/${relative}/" MATCHES "/tests/")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(test ${target} VELTO_TEST_PROGRAM)
      get_target_property(demo ${target} VELTO_DEMO_HOST)
      if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" AND NOT test AND NOT demo)
        # A versioned library by the name it is linked with (libVkitc_d.so).
        set(file "$<TARGET_FILE:${target}>")
        if(type STREQUAL "SHARED_LIBRARY")
          set(file "$<TARGET_LINKER_FILE:${target}>")
        endif()
        list(APPEND found "$<PATH:RELATIVE_PATH,${file},${CMAKE_BINARY_DIR}>")
      endif()
    endforeach()
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _velto_collect_products(${subdir} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(products "")
_velto_collect_products(${CMAKE_SOURCE_DIR} products)
list(JOIN products "\n" products)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/products.txt CONTENT "${products}\n")
