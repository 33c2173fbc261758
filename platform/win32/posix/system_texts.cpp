#include "system_texts.h"

#include <iterator>

namespace {

struct SystemText {
  DWORD code;
  const char* english;
  const char* german;
};

constexpr WORD kLangGerman = 0x07;

// Each text ends with the host's line end, as the platform's texts end
// with theirs.
constexpr SystemText kSystemTexts[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\n",
     "Das System kann die angegebene Datei nicht finden.\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\n", "Zugriff verweigert\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\n",
     "Das Handle ist ung\xFCltig.\n"},  // ü
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.\n",
     "Nicht gen\xFCgend Speicher verf\xFCgbar, um diesen Befehl zu verarbeiten.\n"},  // ü ü
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation.\n",
     "Nicht gen\xFCgend Speicher verf\xFCgbar, um diesen Vorgang abzuschlie\xDF" "en.\n"},  // ü ü ß
    {ERROR_HANDLE_EOF, "Reached the end of the file.\n",
     "Das Ende der Datei wurde erreicht.\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\n", "Falscher Parameter.\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\n",
     "Der an einen Systemaufruf \xFC" "bergebene Datenbereich ist zu klein.\n"},  // ü
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\n",
     "Das angegebene Modul wurde nicht gefunden.\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\n",
     "Die Syntax f\xFCr den Dateinamen, Verzeichnisnamen oder die "
     "Datentr\xE4gerbezeichnung ist falsch.\n"},  // ü ä
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\n",
     "Der Meldungstext f\xFCr die Meldungsnummer 0x%1 wurde nicht in der Meldungsdatei "
     "f\xFCr %2 gefunden.\n"},  // ü ü
    {ERROR_LOGON_FAILURE, "Logon failure: unknown user name or bad password.\n",
     "Anmeldung fehlgeschlagen: unbekannter Benutzername oder falsches Kennwort.\n"},
    {ERROR_EVENTLOG_FILE_CORRUPT, "The event log file is corrupted.\n",
     "Die Ereignisprotokolldatei ist besch\xE4" "digt.\n"},  // ä
    {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable.\n",
     "Der RPC-Server ist nicht verf\xFCgbar.\n"},  // ü
};

}  // namespace

const char* LookUpSystemText(DWORD code, LANGID language) {
  for (const SystemText& text : kSystemTexts) {
    if (text.code == code) {
      return PRIMARYLANGID(language) == kLangGerman ? text.german : text.english;
    }
  }
  return nullptr;
}
