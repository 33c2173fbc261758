// A form for the screenshot tests to compare the notice with: its bold
// texts drawn regular, at the same sizes and places, and drawn bold above
// them on a grey ground, which shows the widths their labels take.
#include <vcl.h>

class TMuster : public TForm {
 public:
  explicit TMuster(TComponent* Owner) : TForm(Owner) {}
};

TMuster* Muster = nullptr;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(classid<TMuster>, &Muster);
  Application->Run();
  Halt(0);
}
