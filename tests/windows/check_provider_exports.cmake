# cmake -DOBJDUMP=... -DPROGRAM=uptime.exe -DPROVIDER=evtfiles.dll -P check_provider_exports.cmake
# Fails the build when the program imports from ADVAPI32.dll a function
# that the test provider does not export: the copy of the program that
# imports from the provider instead would not load.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE program_headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${PROVIDER} OUTPUT_VARIABLE provider_headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROVIDER}")
endif()

# The import list of ADVAPI32.dll: from its "DLL Name:" line to the next
# blank line, one "hint name" line per function.
string(REGEX MATCH "DLL Name: [Aa][Dd][Vv][Aa][Pp][Ii]32\\.[Dd][Ll][Ll]\n[^\n]*\n([^\n]+\n)*" block "${program_headers}")
string(REGEX MATCHALL "\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_][A-Za-z0-9_]*" lines "${block}")
set(imported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".* " "" name "${line}")
  list(APPEND imported ${name})
endforeach()
if(NOT imported)
  message(FATAL_ERROR "${PROGRAM} imports nothing from ADVAPI32.dll; the provider would not be used")
endif()

# The export name table: "[ordinal] name" lines.
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" exported_lines "${provider_headers}")
set(exported)
foreach(line IN LISTS exported_lines)
  string(REGEX REPLACE ".* " "" name "${line}")
  list(APPEND exported ${name})
endforeach()

foreach(name IN LISTS imported)
  if(NOT name IN_LIST exported)
    message(FATAL_ERROR "${PROGRAM} imports ${name} from ADVAPI32.dll, which the test provider "
      "${PROVIDER} does not export (it exports: ${exported})")
  endif()
endforeach()
