# cmake -DIN=... -DOUT=... -P windows_text.cmake
# Writes a UTF-8 text with line feeds in Windows-1252 with CR LF. A
# character that Windows-1252 does not have fails the build.
file(READ "${IN}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.crlf" "${text}")
execute_process(
  COMMAND iconv -f UTF-8 -t WINDOWS-1252 "${OUT}.crlf"
  OUTPUT_FILE "${OUT}"
  RESULT_VARIABLE result)
file(REMOVE "${OUT}.crlf")
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${IN} does not fit Windows-1252")
endif()
