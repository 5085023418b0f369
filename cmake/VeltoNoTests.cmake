# With BUILD_TESTING off: every target defined in a tests/ folder or under
# testing/ leaves the default build. A program that needs one of them (the
# modeller host links the scene builder) still has it built as a dependency.
# Included once, after every subsystem.

function(_velto_exclude_test_targets dir)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${dir})
  if("/${relative}/" MATCHES "^/testing/" OR "/${relative}/" MATCHES "/tests/")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endforeach()
  endif()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _velto_exclude_test_targets(${subdir})
  endforeach()
endfunction()

_velto_exclude_test_targets(${CMAKE_SOURCE_DIR})
