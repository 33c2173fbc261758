// Laufzeit: shows, on top of all windows, that the PC must be restarted,
// with the text of the first argument in red.
#include <vcl.h>

#include "Unit1.h"

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(classid<TMeldung>, &Meldung);
  Application->Run();
  Halt(0);
}
