# What `cmake --install` puts where (GNUInstallDirs), the CMake package
# (find_package(Velto CONFIG), imported targets Velto::<library>) and one
# pkg-config file per library, both relocatable. Included once, after every
# subsystem, so that the rules name targets wherever they are defined.
#
#   <bindir>                 the programs
#   <libdir>/velto           the later family, the texture tool's libraries and
#                            the stand-ins a user needs at run time
#   <libdir>/velto/1999      the earlier family with its plug-in and modules
#   VELTO_INSTALL_PYTHONDIR  the later family's scripting modules and Vtexxc
#   <includedir>/velto       the public headers, one folder per subsystem
#   <libdir>/cmake/Velto     the CMake package
#   <libdir>/pkgconfig       velto-<library>.pc
#   <datadir>/velto          the sample start script and data
#
# The libraries live in a folder of the project's own, so that generic names
# (libConsole.so, libRaster.so) never meet another package's in the system's
# library folder; the programs, modules and plug-in find them through
# $ORIGIN-relative RPATHs, so the tree works under any prefix and after it has
# been moved. Test programs, test helpers, benchmarks and fuzz targets are
# never installed.

# The libraries, by family. A stand-in library that does not exist (yet) is
# skipped; the shared libraries of the display stand-in (platform/display),
# whatever their names, are installed with the other stand-ins.
set(velto_later_libraries Vkitc_d Raster_d Vhudxc_d Vctrlc_d Console_d)
set(velto_1999_libraries Vkitc Raster Vhudxc)
set(velto_tool_libraries Vkit Console)
set(velto_standin_libraries velto_win32 velto_dinput velto_maxsdk velto_display Carto_d)
get_property(velto_platform_dirs DIRECTORY ${CMAKE_SOURCE_DIR}/platform PROPERTY SUBDIRECTORIES)
if(${CMAKE_SOURCE_DIR}/platform/display IN_LIST velto_platform_dirs)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/platform/display PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} VELTO_TEST_PROGRAM)
    if(type STREQUAL "SHARED_LIBRARY" AND NOT test AND NOT target IN_LIST velto_standin_libraries)
      list(APPEND velto_standin_libraries ${target})
    endif()
  endforeach()
endif()
set(velto_programs texpaklist Vtex max_host carto_host console_host log_window_host)

set(velto_exported "")
foreach(target IN LISTS velto_later_libraries velto_1999_libraries velto_tool_libraries
                        velto_standin_libraries)
  if(TARGET ${target})
    list(APPEND velto_exported ${target})
  endif()
endforeach()

# The libraries carry the project's major version in their SONAME
# (libVkitc_d.so.1, the file libVkitc_d.so.1.0.0 and the link libVkitc_d.so
# for the linker), in the build tree as installed. The scripting modules and
# the plug-in are loaded by file name and keep theirs.
foreach(target IN LISTS velto_exported)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endforeach()

if(VELTO_FUZZ)
  return()
endif()

# The module folder: Debian's layout for the system prefixes (python3 looks in
# /usr/lib/python3/dist-packages and /usr/local/lib/python3.X/dist-packages),
# the usual site-packages for any other prefix. The rule sets
# velto_own_pythondir for CMAKE_INSTALL_PREFIX; it runs here, and again at
# install time (below).
set(VELTO_INSTALL_PYTHONDIR "" CACHE STRING
    "Folder for the scripting modules, relative to the prefix or absolute (empty: chosen by the prefix)")
set(velto_pythondir_rule "
if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/?$\")
  set(velto_own_pythondir lib/python3/dist-packages)
elseif(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/local/?$\")
  set(velto_own_pythondir lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages)
else()
  set(velto_own_pythondir lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/site-packages)
endif()")
cmake_language(EVAL CODE "${velto_pythondir_rule}")
if(VELTO_INSTALL_PYTHONDIR)
  set(velto_pythondir ${VELTO_INSTALL_PYTHONDIR})
else()
  set(velto_pythondir ${velto_own_pythondir})
endif()
# The layout is the configured prefix's: RPATHs, the CMake package and the
# programs' folders are computed from it. `cmake --install --prefix P` moves
# that same layout to P (as a tree that is moved afterwards), and says so when
# P's own module folder would be another.
if(NOT VELTO_INSTALL_PYTHONDIR)
  install(CODE "${velto_pythondir_rule}
if(NOT velto_own_pythondir STREQUAL \"${velto_pythondir}\")
  message(NOTICE \"Velto: installing into \${CMAKE_INSTALL_PREFIX} the layout chosen for the prefix ${CMAKE_INSTALL_PREFIX} at configure time: the scripting modules go to \${CMAKE_INSTALL_PREFIX}/${velto_pythondir}, not to \${CMAKE_INSTALL_PREFIX}/\${velto_own_pythondir}. Configure with -DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} for that prefix's own layout.\")
endif()" COMPONENT runtime)
endif()
set(velto_libdir ${CMAKE_INSTALL_LIBDIR}/velto)
set(velto_libdir_1999 ${velto_libdir}/1999)
set(velto_includedir ${CMAKE_INSTALL_INCLUDEDIR}/velto)
set(velto_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/Velto)
set(velto_pkgconfigdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# _velto_origin(<out> <from> <to>): "$ORIGIN/<path from folder from to folder
# to>", both relative to the prefix; the absolute folder when either is
# absolute (a place chosen outside the prefix is not relocatable).
function(_velto_origin out from to)
  if(IS_ABSOLUTE "${to}")
    set(${out} "${to}" PARENT_SCOPE)
  elseif(IS_ABSOLUTE "${from}")
    set(${out} "${CMAKE_INSTALL_PREFIX}/${to}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH path /prefix/${from} /prefix/${to})
    string(REGEX REPLACE "/$" "" path "${path}")
    if(path STREQUAL "")
      set(${out} "$ORIGIN" PARENT_SCOPE)
    else()
      set(${out} "$ORIGIN/${path}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

_velto_origin(velto_rpath_bin ${CMAKE_INSTALL_BINDIR} ${velto_libdir})
_velto_origin(velto_rpath_1999 ${velto_libdir_1999} ${velto_libdir})
_velto_origin(velto_rpath_modules ${velto_pythondir} ${velto_libdir})

# Exported targets: headers from the installed include folder, and
# definitions that name other (unexported) targets resolved to their values.
foreach(target IN LISTS velto_exported)
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    list(TRANSFORM includes PREPEND "$<BUILD_INTERFACE:")
    list(TRANSFORM includes APPEND ">")
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  endif()
  get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  if(definitions)
    set(resolved "")
    foreach(definition IN LISTS definitions)
      if(definition MATCHES "^\\$<TARGET_PROPERTY:([^,>]+),INTERFACE_COMPILE_DEFINITIONS>$")
        get_target_property(inner ${CMAKE_MATCH_1} INTERFACE_COMPILE_DEFINITIONS)
        if(inner)
          list(APPEND resolved ${inner})
        endif()
      else()
        list(APPEND resolved ${definition})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${resolved}")
  endif()
  string(REGEX REPLACE "^velto_" "" name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
endforeach()

foreach(target IN LISTS velto_exported)
  if(target IN_LIST velto_1999_libraries)
    set(destination ${velto_libdir_1999})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN;${velto_rpath_1999}")
  else()
    set(destination ${velto_libdir})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS ${target} EXPORT VeltoTargets
          LIBRARY DESTINATION ${destination} COMPONENT runtime
          INCLUDES DESTINATION ${velto_includedir})
endforeach()

# The plug-in, loaded by file name by the modeller host.
if(TARGET Vmaxplug)
  set_target_properties(Vmaxplug PROPERTIES INSTALL_RPATH "$ORIGIN;${velto_rpath_1999}")
  install(TARGETS Vmaxplug LIBRARY DESTINATION ${velto_libdir_1999} COMPONENT runtime)
endif()

# The programs.
foreach(target IN LISTS velto_programs)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${velto_rpath_bin}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endif()
endforeach()
# An installed carto_host finds Cartox, an installed Vtex finds Vtexxc, and an
# installed console_host the later family's modules, in the module folder,
# relative to their own place (base/runtimefolder.h).
if(IS_ABSOLUTE "${velto_pythondir}")
  set(folder "${velto_pythondir}")
else()
  file(RELATIVE_PATH folder /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${velto_pythondir})
endif()
foreach(target carto_host Vtex console_host)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE VELTO_INSTALLED_MODULE_FOLDER="${folder}")
  endif()
endforeach()
# An installed max_host finds the plug-in in the installed library folder.
if(TARGET max_host)
  file(RELATIVE_PATH folder /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${velto_libdir})
  target_compile_definitions(max_host PRIVATE VELTO_INSTALLED_LIBRARY_FOLDER="${folder}")
endif()

# The scripting modules: the earlier family's beside its libraries, the
# others in the module folder.
function(_velto_install_modules dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(module ${target} VELTO_MODULE_NAME)
    if(module)
      get_target_property(subdir ${target} VELTO_MODULE_SUBDIR)
      if(subdir STREQUAL "1999")
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN;${velto_rpath_1999}")
        install(TARGETS ${target} LIBRARY DESTINATION ${velto_libdir_1999} COMPONENT runtime)
      else()
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "${velto_rpath_modules}")
        install(TARGETS ${target} LIBRARY DESTINATION ${velto_pythondir} COMPONENT runtime)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _velto_install_modules(${subdir})
  endforeach()
endfunction()
_velto_install_modules(${CMAKE_SOURCE_DIR})

# Public headers, one folder per subsystem, and the generated version
# header: only headers whose code an installed library exports, listed by the
# library that carries it (input/dinputhandles.h is part of the keyboard's and
# the mouse's layout). Never installed: internal and test headers, the model
# library's (it lives only inside the plug-in), the binding runtime's (each
# module carries its own hidden copy), the MFC stand-in's (inside Vtex only),
# the stand-ins' plumbing between themselves, benchmark hooks and the
# programs' helpers.
set(velto_public_headers
  # Vkitc_d, Vkitc, Vkit
  base/api.h base/name.h base/list.h base/ptrarray.h base/datafile.h base/color.h
  base/bitmap.h base/BITMAP24/bitmap24.h base/DEBUG/message.h base/DEBUG/channelwindow.h
  base/DEBUG/vassert.h
  # Vkitc_d
  resources/resource.h resources/resourcefile.h resources/resourcemanager.h
  # Vhudxc_d, Vhudxc (the renderer device's interface: Raster_d, Raster)
  scorer/api.h scorer/widget.h scorer/rectwidget.h scorer/framewidget.h scorer/gridwidget.h
  scorer/textwidget.h scorer/bitmapwidget.h scorer/barwidget.h scorer/font.h
  scorer/fontserver.h scorer/rasterdevice.h
  # Vctrlc_d
  input/api.h input/inputmanager.h input/inputaction.h input/inputbindings.h
  input/inputdevice.h input/dinputkeyb.h input/winmouse.h input/dinputhandles.h
  input/scripthooks.h
  # Console_d, Console
  console/console.h
  # the stand-ins
  platform/win32/win32.h platform/dinput/dinput.h platform/dinput/dinput_display.h
  platform/display/display.h
  platform/raster/raster.h platform/raster/softdevice.h platform/maxsdk/maxsdk.h
  platform/carto/carto.h)
foreach(header IN LISTS velto_public_headers)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${header} DESTINATION ${velto_includedir}/${dir}
          COMPONENT development)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/generated/base/version.h
        DESTINATION ${velto_includedir}/base COMPONENT development)

# The sample start script of the texture tool, the sample texture pack and
# the script that writes it (run by itself: executable).
install(FILES ${CMAKE_SOURCE_DIR}/samples/textool/VtexStart.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velto/samples/textool COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/samples/sample.mmp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velto/samples COMPONENT runtime)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/samples/make_sample_pack.py
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velto/samples COMPONENT runtime)

# The libraries that call the interpreter without linking it: a program that
# links one embeds the interpreter.
set(VELTO_INTERPRETER_LIBRARIES "")
foreach(target IN LISTS velto_exported)
  get_target_property(options ${target} LINK_OPTIONS)
  if(options MATCHES "-z,undefs")
    get_target_property(name ${target} EXPORT_NAME)
    list(APPEND VELTO_INTERPRETER_LIBRARIES ${name})
  endif()
endforeach()

# The CMake package: its components are the libraries, and the interpreter
# is the one the libraries were built against.
set(VELTO_EXPORT_NAMES "")
foreach(target IN LISTS velto_exported)
  get_target_property(name ${target} EXPORT_NAME)
  list(APPEND VELTO_EXPORT_NAMES ${name})
endforeach()
set(VELTO_PYTHON_VERSION ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
list(GET Python3_INCLUDE_DIRS 0 VELTO_PYTHON_INCLUDE_DIR)
list(GET Python3_LIBRARIES 0 VELTO_PYTHON_LIBRARY)
include(CMakePackageConfigHelpers)
install(EXPORT VeltoTargets NAMESPACE Velto:: DESTINATION ${velto_cmakedir}
        COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VeltoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/VeltoConfig.cmake INSTALL_DESTINATION ${velto_cmakedir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VeltoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VeltoConfig.cmake
              ${CMAKE_BINARY_DIR}/package/VeltoConfigVersion.cmake
        DESTINATION ${velto_cmakedir} COMPONENT development)

# pkg-config: velto-<library>.pc for each library, its prefix found from the
# file's own place (${pcfiledir}), the libraries it exposes as Requires, and
# the interpreter for the libraries that call it without linking it.
file(RELATIVE_PATH velto_pc_to_prefix /prefix/${velto_pkgconfigdir} /prefix)
string(REGEX REPLACE "/$" "" velto_pc_to_prefix "${velto_pc_to_prefix}")
foreach(target IN LISTS velto_exported)
  get_target_property(name ${target} EXPORT_NAME)
  string(TOLOWER "velto-${name}" package)
  set(requires "")
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(link IN_LIST velto_exported)
      get_target_property(linked ${link} EXPORT_NAME)
      string(TOLOWER "velto-${linked}" linked)
      list(APPEND requires ${linked})
    endif()
  endforeach()
  if(name IN_LIST VELTO_INTERPRETER_LIBRARIES)
    list(APPEND requires python3-embed)
  endif()
  list(JOIN requires ", " requires)
  # libdir is the folder that holds the library (the earlier family's own),
  # for -L and for a program's run path.
  set(libdir ${velto_libdir})
  if(target IN_LIST velto_1999_libraries)
    set(libdir ${velto_libdir_1999})
  endif()
  set(cflags "-I\${includedir}/velto")
  get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  foreach(definition IN LISTS definitions)
    if(definition)
      string(APPEND cflags " -D${definition}")
    endif()
  endforeach()
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  velto_write_if_changed(${CMAKE_BINARY_DIR}/package/${package}.pc
"prefix=\${pcfiledir}/${velto_pc_to_prefix}
libdir=\${prefix}/${libdir}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${package}
Description: Velto tools library ${name}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Libs: -L\${libdir} -l${output}
Cflags: ${cflags}
")
  install(FILES ${CMAKE_BINARY_DIR}/package/${package}.pc DESTINATION ${velto_pkgconfigdir}
          COMPONENT development)
endforeach()

# The installed tree, checked end to end: installed from this build into a
# scratch prefix, moved, and staged for /usr/local, each used by a CMake
# project, a pkg-config project, /usr/bin/python3 and the installed Vtex
# (cmake/tests/install_test.sh).
if(BUILD_TESTING AND NOT VELTO_SANITIZE AND NOT VELTO_TSAN)
  set(work ${CMAKE_BINARY_DIR}/scratch/install_test)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME install_test
           COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/tests/install_test.sh ${CMAKE_BINARY_DIR}
                   ${work} ${velto_pythondir} ${CMAKE_INSTALL_LIBDIR} ${PROJECT_VERSION}
           WORKING_DIRECTORY ${work})
  set_tests_properties(install_test PROPERTIES TIMEOUT 900)
endif()

# The programs without a screen, with unknown options, failing start scripts
# and scripts they cannot compile.
if(TARGET Vtex)
  velto_add_pytest(program_failures_pytest SCRIPT ${CMAKE_SOURCE_DIR}/cmake/tests/program_failures_test.py
    ENVIRONMENT "VELTO_BIN=${CMAKE_BINARY_DIR}/bin" "VELTO_LIB=${CMAKE_BINARY_DIR}/lib"
                "VELTO_HUD_DEMO=${CMAKE_SOURCE_DIR}/scorer/demo/hud_demo.py"
                "VELTO_INPUT_DEMO=${CMAKE_SOURCE_DIR}/input/demo"
                ${VELTO_LSAN_PYTHON_OPTIONS})
endif()

# The programs' --help, --version and errors.
velto_add_pytest(program_switches_pytest SCRIPT ${CMAKE_SOURCE_DIR}/cmake/tests/program_switches_test.py
  ENVIRONMENT "VELTO_BIN=${CMAKE_BINARY_DIR}/bin" "VELTO_VERSION=${PROJECT_VERSION}"
              ${VELTO_LSAN_PYTHON_OPTIONS})
