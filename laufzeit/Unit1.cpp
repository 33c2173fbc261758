/*
 * Ties the form's components and click handlers to the names its description uses; the handlers
 * end the program, retitle the window or show the first command-line argument.
 */
#include "Unit1.h"

TMeldung* Meldung;

TMeldung::TMeldung(TComponent* Owner) : TForm(Owner) {}

// A component without a Field entry here is passed over as if bound and its pointer stays null, so
// keep the strings equal to the names in Unit1.dfm.
void TMeldung::Publish(TPublished& Published) {
  Published.Field("Laufzeit", Laufzeit);
  Published.Field("Label1", Label1);
  Published.Field("Label2", Label2);
  Published.Field("Label3", Label3);
  Published.Field("Button1", Button1);
  Published.Field("Logo", Logo);
  Published.Field("EDV", EDV);
  Published.Field("Label4", Label4);
  Published.Field("Label5", Label5);
  Published.Field("Label6", Label6);
  Published.Field("Label7", Label7);
  Published.Field("Label8", Label8);
  Published.Method("Button1Click", this, &TMeldung::Button1Click);
  Published.Method("LaufzeitClick", this, &TMeldung::LaufzeitClick);
  Published.Method("Label8Click", this, &TMeldung::Label8Click);
}

void TMeldung::Button1Click(TObject* /*Sender*/) { Halt(0); }

// Assigning Caption also runs the property's change callback.
void TMeldung::LaufzeitClick(TObject* /*Sender*/) {
  Caption = "Laufzeit 1.0 (2006) von EDV, Kreiskliniken Talbrunn, Lindenweg 4, 35791 Talbrunn";
}

// Also the form's OnActivate, so the line is filled whenever the window
// comes to the front.
void TMeldung::Label8Click(TObject* /*Sender*/) { Label8->Caption = ParamStr(1); }
