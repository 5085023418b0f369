# Checks a built scripting module (run by CTest through velto_python_module):
# it must not need libpython, and it must export PyInit_<name> and
# init<name>.
#   cmake -DMODULE=<file> -DNAME=<module name> -P VeltoModuleCheck.cmake
execute_process(COMMAND objdump -p ${MODULE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${MODULE}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(line ${needed})
  if(line MATCHES "libpython")
    message(FATAL_ERROR "${MODULE} links the interpreter's library: ${line}")
  endif()
endforeach()
execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE symbols)
foreach(entry PyInit_${NAME} init${NAME})
  if(NOT symbols MATCHES " T ${entry}\n")
    message(FATAL_ERROR "${MODULE} does not export ${entry}")
  endif()
endforeach()
message(STATUS "${MODULE}: no libpython; exports PyInit_${NAME} and init${NAME}")
