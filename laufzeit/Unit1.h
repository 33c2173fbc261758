// The notice form: tells the user that the PC has run too long.
#ifndef Unit1H
#define Unit1H

#include <vcl.h>

class TMeldung : public TForm {
 public:  // components and handlers, bound by name from Unit1.dfm
  TLabel* Laufzeit = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* Button1 = nullptr;
  TImage* Logo = nullptr;
  TLabel* EDV = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  void Button1Click(TObject* Sender);
  void LaufzeitClick(TObject* Sender);
  void Label8Click(TObject* Sender);

 public:
  explicit TMeldung(TComponent* Owner);

 protected:
  void Publish(TPublished& Published) override;
};

extern TMeldung* Meldung;

#endif
