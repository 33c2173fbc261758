#include "user_text.h"

#include "code_page_850.h"

// The command line is in the ANSI code page, as the system texts are.
char* UserTextToOem850(char* text) { return text::Windows1252TextToCodePage850(text); }
