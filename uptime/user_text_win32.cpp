#include "user_text.h"

#include "system_error_text.h"

// The command line is in the ANSI code page, as the system texts are.
char* UserTextToOem850(char* text) { return AnsiToOem850(text); }
