// The text the user gave (an unknown argument, the format of /f) in code
// page 850, the code page of every byte the tool writes. The command line
// comes in the host's own encoding: the ANSI code page on Windows, the
// locale's UTF-8 elsewhere. user_text_<host>.cpp converts from it.
#ifndef UPTIME_USER_TEXT_H
#define UPTIME_USER_TEXT_H

// Converts text in place (code page 850 never needs more bytes than the
// text came in) and returns it; ASCII stays as it is. A character that
// code page 850 lacks becomes '?', but on Windows, where the text comes
// in Windows-1252: there such a character becomes a look-alike where
// there is one (‚ as ', Š as S) and '?' where there is none (€).
char* UserTextToOem850(char* text);

#endif
