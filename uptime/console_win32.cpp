#include "console.h"

// The runtime library set the console up before the entry.
ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;
