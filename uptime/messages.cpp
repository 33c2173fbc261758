#include "messages.h"

#include <windows.h>

namespace {

// One text per MessageId, in one language.
using MessageCatalogue = const char* const[kMessageCount];

// A text left out of a catalogue would be a null entry.
constexpr bool HasEveryText(const MessageCatalogue& catalogue) {
  for (const char* text : catalogue) {
    if (text == nullptr) return false;
  }
  return true;
}

// The product's own texts, byte for byte, as its users and their scripts
// know them, slips included: "Laufteit" and "werterverarbeitet" in the
// German help, "\r=line feed" and the usage line without /f in the English
// one. They stay as they are; do not correct them.
//
// Lines 12 and 13 of the help show %, backslash-n and the like literally:
// the help is written as it stands, never used as a format.
constexpr MessageCatalogue kEnglish = {
    /* MsgNotNt */
    "Uptime can be executed on Windows NT/2000/XP computers only!\n",
    /* MsgHelp */
    "\n"
    "Uptime retrieves the up time of the specified Windows NT/2000/XP computer. "
    "The up time is the time gone since the last system boot.\n"
    "\n"
    "usage: uptime {[/a] [/s <computer>] | /?}\n"
    "\n"
    "/a (optional) specifies that the output time is written in separate lines.\n"
    "   especially useful when the output has to be processed\n"
    "   this argument cannot be combined with /f\n"
    "\n"
    "/f (optional) specifies a user defined output time format.\n"
    "   wildcards and escape sequences can be used:\n"
    "   %Y=years, %D=days, %H=hours, %M=minutes, %S=seconds, %%=percent character\n"
    "   \\n=new line, \\r=line feed, \\t=tab, \\\\=backslash\n"
    "   this argument cannot be combined with /a\n"
    "\n"
    "/s (optional) specifies the name of the target computer <computer>.\n"
    "   NetBIOS name, DNS name or IP address is possible\n"
    "\n"
    "/? shows uptime help information.\n"
    "   this argument must be set alone\n"
    "\n"
    "Examples:\n"
    "uptime /a\n"
    "uptime /s 127.0.0.1\n"
    "uptime /a /s fileserver01\n"
    "uptime /f \"%Y+%D %H:%M:%S\"\n"
    "uptime /?\n",
    /* MsgSNeedsComputer */
    "The argument /s must be followed by a computer name!\n"
    "Type 'uptime /?' to get help.\n",
    /* MsgFNeedsFormat */
    "The argument /f must be followed by the user defined format!\n"
    "Type 'uptime /?' to get help.\n",
    /* MsgAWithF */
    "The arguments /a and /f cannot be combined!\n"
    "Type 'uptime /?' to get help.\n",
    /* MsgUnknownArgument */
    "The argument %s is not known!\n"
    "Type 'uptime /?' to get help.\n",
    /* MsgUptimeLines */
    "%d years\n%d days\n%d hours\n%d minutes\n%d seconds\n",
    /* MsgUptimeSentence */
    "Up time: %d years, %d days, %d hours, %d minutes, and %d seconds.\n",
    /* MsgEventNotFound */
    "Event 6009 not found in system log!\n"
    "ReadEventLog error: %sminNumberOfBytesNeeded: %d\n",
    /* MsgMallocError */
    "malloc error: %s",
    /* MsgOpenEventLogError */
    "OpenEventLog error: %s",
    /* MsgGetVersionExError */
    "GetVersionEx error: %s",
};

constexpr MessageCatalogue kGerman = {
    /* MsgNotNt */
    "Uptime kann nur auf Windows NT/2000/XP-Computern ausgef\x81hrt werden!\n",  // ü
    /* MsgHelp */
    "\n"
    "Uptime bestimmt die Laufzeit des angegebenen Windows NT/2000/XP-Computers (engl. up time). "
    "Die Laufteit ist die seit dem letzten Systemstart vergangene Zeit.\n"
    "\n"
    "Syntax: uptime {[/a | /f <Format>] [/s <Computer>] | /?}\n"
    "\n"
    "/a (Optional) Legt die Ausgabe der Zeit in separaten Zeilen fest.\n"
    "   Besonders n\x81tzlich, wenn die Ausgabe werterverarbeitet werden soll\n"  // ü
    "   Dieses Argument kann nicht zusammen mit /f verwendet werden\n"
    "\n"
    "/f (Optional) Legt ein konkretes Format f\x81r die Ausgabe der Zeit fest.\n"  // ü
    "   Das Format kann Platzhalter und Steuerzeichen enthalten:\n"
    "   %Y=Jahre, %D=Tage, %H=Stunden, %M=Minuten, %S=Sekunden, %%=Prozentzeichen\n"
    "   \\n=Zeilenumbruch, \\r=Zeilenanfang, \\t=Tabulator, \\\\=Backslash\n"
    "   Dieses Argument kann nicht zusammen mit /a verwendet werden\n"
    "\n"
    "/s (Optional) Bestimmt den Namen des zu befragenden Computers <Computer>.\n"
    "   NetBIOS-Name, DNS-Name oder IP-Adresse ist m\x94glich\n"  // ö
    "\n"
    "/? Zeigt diese Hilfsinformationen an.\n"
    "   Dieses Argument muss allein angegeben werden\n"
    "\n"
    "Beispiele:\n"
    "uptime /a\n"
    "uptime /s 127.0.0.1\n"
    "uptime /a /s fileserver01\n"
    "uptime /f \"%Y+%D %H:%M:%S\"\n"
    "uptime /?\n",
    /* MsgSNeedsComputer */
    "Das Argument /s muss von einem Computernamen gefolgt werden!\n"
    "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",  // ü
    /* MsgFNeedsFormat */
    "Das Argument /f muss vom gew\x81nschten Format gefolgt werden!\n"  // ü
    "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",                        // ü
    /* MsgAWithF */
    "Die Argumente /a und /f k\x94nnen nicht gemeinsam verwendet werden!\n"  // ö
    "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",                             // ü
    /* MsgUnknownArgument */
    "Das Argument %s ist nicht bekannt!\n"
    "Geben Sie f\x81r Hilfe 'uptime /?' ein.\n",  // ü
    /* MsgUptimeLines */
    "%d Jahre\n%d Tage\n%d Stunden\n%d Minuten\n%d Sekunden\n",
    /* MsgUptimeSentence */
    "Laufzeit: %d Jahre, %d Tage, %d Stunden, %d Minuten und %d Sekunden.\n",
    /* MsgEventNotFound */
    "Ereignis 6009 wurde im Ereignisprotokoll 'System' nicht gefunden!\n"
    "ReadEventLog-Fehler: %sminNumberOfBytesNeeded: %d\n",
    /* MsgMallocError */
    "malloc-Fehler: %s",
    /* MsgOpenEventLogError */
    "OpenEventLog-Fehler: %s",
    /* MsgGetVersionExError */
    "GetVersionEx error: %s",
};

static_assert(HasEveryText(kEnglish), "an English text is missing");
static_assert(HasEveryText(kGerman), "a German text is missing");

constexpr unsigned short kGermanLanguages[] = {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407};

const MessageCatalogue* g_catalogue = &kEnglish;

bool IsGermanLanguage(unsigned short language_id) {
  for (unsigned short german : kGermanLanguages) {
    if (language_id == german) return true;
  }
  return false;
}

}  // namespace

void SelectMessages() {
  g_catalogue = IsGermanLanguage(GetUserDefaultLangID()) ? &kGerman : &kEnglish;
}

const char* Message(MessageId id) { return (*g_catalogue)[id]; }
