/*
 * Finds the message text for a system error code in a fixed table that holds an English and a
 * German wording per row. LookUpSystemText walks the table from the top, and the primary part of
 * the language id then picks the wording. The table is constant and the result points at a string
 * literal, so lookups share no changing state, may run in any order, and hand out pointers that
 * stay valid while the program runs and must not be freed. A code without a row gives nullptr.
 */
#include "system_texts.h"

#include <iterator>

namespace {

// Both wordings of a row must be filled in, since a null one would come back looking like a code
// that has no row.
struct SystemText {
  // Unsigned, while the SEC_E_ codes are negative HRESULT values on the platform; their rows need
  // the cast because brace initialisation refuses to narrow a negative constant.
  DWORD code;
  // Plain ASCII. An insert such as %1 is handed out as it stands, in both languages, so filling it
  // in is left to the caller, and both wordings must number their inserts alike.
  const char* english;
  // Each umlaut or sharp s is one Windows-1252 byte, written as a hex escape such as \xFC for ü.
  // An escape takes in every hex digit after it, so the literal is split where the next letter is
  // one of a to f: \xFC followed directly by b would read as \xFCb, too large for a char. A g or
  // an r may follow directly.
  const char* german;
};

// The primary language sits in the low ten bits of a LANGID and the region above them, so 0x0407
// and 0x0C07 both reduce to this value.
constexpr WORD kLangGerman = 0x07;

// Each text ends with the host's line end, as the platform's texts end
// with theirs.
constexpr SystemText kSystemTexts[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\n",
     "Das System kann die angegebene Datei nicht finden.\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\n", "Zugriff verweigert\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\n", "Das Handle ist ung\xFCltig.\n"},  // ü
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.\n",
     "Nicht gen\xFCgend Speicher verf\xFCgbar, um diesen Befehl zu verarbeiten.\n"},  // ü ü
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation.\n",
     "Nicht gen\xFCgend Speicher verf\xFCgbar, um diesen Vorgang abzuschlie\xDF"
     "en.\n"},  // ü ü ß
    {ERROR_HANDLE_EOF, "Reached the end of the file.\n", "Das Ende der Datei wurde erreicht.\n"},
    {ERROR_INVALID_PASSWORD, "The specified network password is not correct.\n",
     "Das angegebene Netzwerkkennwort ist falsch.\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\n", "Falscher Parameter.\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\n",
     "Der an einen Systemaufruf \xFC"
     "bergebene Datenbereich ist zu klein.\n"},  // ü
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\n",
     "Das angegebene Modul wurde nicht gefunden.\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\n",
     "Die Syntax f\xFCr den Dateinamen, Verzeichnisnamen oder die "
     "Datentr\xE4gerbezeichnung ist falsch.\n"},  // ü ä
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\n",
     "Der Meldungstext f\xFCr die Meldungsnummer 0x%1 wurde nicht in der Meldungsdatei "
     "f\xFCr %2 gefunden.\n"},  // ü ü
    {ERROR_NO_LOGON_SERVERS,
     "There are currently no logon servers available to service the logon request.\n",
     "Es stehen momentan keine Anmeldeserver zur Verf\xFCgung, um die Anmeldeanforderung zu "
     "verarbeiten.\n"},  // ü
    {ERROR_NO_SUCH_USER, "The specified user does not exist.\n",
     "Der angegebene Benutzer ist nicht vorhanden.\n"},
    {ERROR_LOGON_FAILURE, "Logon failure: unknown user name or bad password.\n",
     "Anmeldung fehlgeschlagen: unbekannter Benutzername oder falsches Kennwort.\n"},
    {ERROR_ACCOUNT_RESTRICTION,
     "Logon failure: user account restriction.  Possible reasons are blank passwords not allowed, "
     "logon hour "
     "restrictions, or a policy restriction has been enforced.\n",
     "Anmeldung fehlgeschlagen: Benutzerkontoeinschr\xE4nkung. M\xF6gliche Ursachen sind nicht "
     "zugelassene "
     "leere Kennw\xF6rter, Einschr\xE4nkungen f\xFCr Anmeldezeiten oder eine erzwungene "
     "Richtlinienbeschr\xE4nkung.\n"},  // ä ö ö ä ü ä
    {ERROR_INVALID_LOGON_HOURS, "Logon failure: account logon time restriction violation.\n",
     "Anmeldung fehlgeschlagen: Verletzung der Anmeldezeitbeschr\xE4nkung.\n"},  // ä
    {ERROR_INVALID_WORKSTATION, "Logon failure: user not allowed to log on to this computer.\n",
     "Anmeldung fehlgeschlagen: Der Benutzer darf sich nicht an diesem Computer anmelden.\n"},
    {ERROR_PASSWORD_EXPIRED, "Logon failure: the specified account password has expired.\n",
     "Anmeldung fehlgeschlagen: Das Kennwort f\xFCr das angegebene Konto ist abgelaufen.\n"},  // ü
    {ERROR_ACCOUNT_DISABLED, "Logon failure: account currently disabled.\n",
     "Anmeldung fehlgeschlagen: Das Konto ist zurzeit deaktiviert.\n"},
    {ERROR_TIME_SKEW, "There is a time and/or date difference between the client and server.\n",
     "Die Zeit- und/oder Datumsangaben des Clients und Servers weichen voneinander ab.\n"},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired.\n",
     "Dieser Vorgang wurde wegen Zeit\xFC"
     "berschreitung zur\xFC"
     "ckgegeben.\n"},  // ü ü
    {ERROR_EVENTLOG_FILE_CORRUPT, "The event log file is corrupted.\n",
     "Die Ereignisprotokolldatei ist besch\xE4"
     "digt.\n"},  // ä
    {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable.\n",
     "Der RPC-Server ist nicht verf\xFCgbar.\n"},  // ü
    {ERROR_ACCOUNT_EXPIRED, "The user's account has expired.\n",
     "Das Benutzerkonto ist abgelaufen.\n"},
    {ERROR_PASSWORD_MUST_CHANGE,
     "The user's password must be changed before logging on the first time.\n",
     "Das Benutzerkennwort muss vor der ersten Anmeldung ge\xE4ndert werden.\n"},  // ä
    {ERROR_ACCOUNT_LOCKED_OUT,
     "The referenced account is currently locked out and may not be logged on to.\n",
     "Das angegebene Konto ist derzeit gesperrt und kann nicht zum Anmelden verwendet werden.\n"},
    {ERROR_NTLM_BLOCKED, "The authentication failed since NTLM authentication has been disabled.\n",
     "Fehler bei der Authentifizierung, da die NTLM-Authentifizierung deaktiviert wurde.\n"},
    {static_cast<DWORD>(SEC_E_TARGET_UNKNOWN), "The specified target is unknown or unreachable\n",
     "Das angegebene Ziel ist unbekannt oder nicht erreichbar.\n"},
    {static_cast<DWORD>(SEC_E_NO_CREDENTIALS),
     "No credentials are available in the security package\n",
     "Im Sicherheitspaket sind keine Anmeldeinformationen verf\xFCgbar.\n"},  // ü
};

}  // namespace

const char* LookUpSystemText(DWORD code, LANGID language) {
  for (const SystemText& text : kSystemTexts) {
    if (text.code == code) {
      // 0x0409 reduces to 0x09 and gets the English wording, as does a neutral id of 0. If a code
      // had two rows, the first would win.
      return PRIMARYLANGID(language) == kLangGerman ? text.german : text.english;
    }
  }
  return nullptr;
}
