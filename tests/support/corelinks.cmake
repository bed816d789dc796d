# Fails when PROGRAM needs a library of Qt's window toolkit (Gui, Widgets), read from the
# libraries its binary names for the loader (objdump -p: NEEDED on ELF, DLL Name on PE).
#   cmake -DOBJDUMP=objdump -DPROGRAM=path -P corelinks.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${status}")
endif()
string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^\n]+" lines "${headers}")
set(needed "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^(NEEDED|DLL Name:)[ \t]+" "" name "${line}")
  list(APPEND needed "${name}")
endforeach()
message(STATUS "${PROGRAM} needs: ${needed}")
# The program is known to need Qt Core: without it the headers were not read as meant.
if(NOT needed MATCHES "Qt6Core")
  message(FATAL_ERROR "no Qt6Core among the libraries ${PROGRAM} needs")
endif()
if(needed MATCHES "Qt6(Gui|Widgets)")
  message(FATAL_ERROR "${PROGRAM} needs the window toolkit: ${needed}")
endif()
