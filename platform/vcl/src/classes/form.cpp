/*
 * Loads a form from its description, scales it to the screen and connects it with its window.
 * LoadDescription finds the text by the form's class name, parses it and lets a TReader apply it
 * to the form. The window's counterpart, the peer, is made at the first Show, so the methods that
 * may run earlier check for it.
 */
#include <vcl/forms.h>

#include <algorithm>
#include <string_view>

#include <vcl/resources.h>

#include "backend/backend.h"
#include "dfm/dfm_parser.h"
#include "streaming/reader.h"
#include "text/same_text.h"

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  Color = clBtnFace;
  ParentColor = false;
  ParentFont = false;
}

TForm::~TForm() = default;

void TForm::Publish(TPublished& /*Published*/) {}

bool TForm::LoadDescription(String& Error) {
  String name = ClassName();
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (!FindResource(name.c_str(), data, size)) {
    Error = "no form description for " + name;
    return false;
  }
  vcl::DfmObject description;
  vcl::DfmError fault;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The reader runs only on a description that parsed. Both steps report through the same fault,
  // from which the error text is made.
  bool ok = vcl::ParseDfm(text, description, fault) && TReader(*this, fault).ReadRoot(description);
  if (!ok) Error = "form description of " + name + ", " + fault.Text();
  return ok;
}

bool TForm::ReadProperty(const String& PropName, TReader& Reader) {
  using vcl::SameText;
  if (SameText(PropName, "ClientWidth")) {
    Reader.ReadInteger(ClientWidth);
  } else if (SameText(PropName, "ClientHeight")) {
    Reader.ReadInteger(ClientHeight);
  } else if (SameText(PropName, "BorderIcons")) {
    Reader.ReadSet(
        BorderIcons,
        {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}});
  } else if (SameText(PropName, "FormStyle")) {
    Reader.ReadEnum(FormStyle, {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}});
  } else if (SameText(PropName, "Position")) {
    Reader.ReadEnum(Position, {{"poDesigned", poDesigned}});
  } else if (SameText(PropName, "AutoScroll")) {
    Reader.ReadBool(AutoScroll);
  } else if (SameText(PropName, "PixelsPerInch")) {
    Reader.ReadInteger(PixelsPerInch);
  } else if (SameText(PropName, "Scaled")) {
    Reader.ReadBool(Scaled);
  } else if (SameText(PropName, "TextHeight")) {
    Reader.ReadInteger(TextHeight);
  } else if (SameText(PropName, "OnActivate")) {
    Reader.ReadEvent(OnActivate);
  } else {
    return TWinControl::ReadProperty(PropName, Reader);
  }
  return true;
}

void TForm::ChangeScale(int M, int D) {
  // Replaces the version for child controls: the form scales its client area rather than its outer
  // bounds, and its Left and Top stay as they are. The font is scaled whatever ParentFont says.
  for (int index = 0; index < ControlCount(); ++index) Controls(index)->ChangeScale(M, D);
  Font.Height = vcl::MulDiv(Font.Height, M, D);
  ClientWidth = vcl::MulDiv(ClientWidth, M, D);
  ClientHeight = vcl::MulDiv(ClientHeight, M, D);
}

void TForm::ScaleToScreen() {
  // The platform offers no resolution below 96 dpi (its smallest setting,
  // "100 %") nor above 480 ("500 %"); a screen set outside is taken as
  // the nearest of these.
  constexpr int kFewest = 96;
  constexpr int kMost = 480;
  // A screen reporting 72 counts as 96, and one reporting 600 as 480.
  const int screen = std::clamp(vcl::backend::ScreenPixelsPerInch(), kFewest, kMost);
  // PixelsPerInch is the resolution the form was designed at and becomes the divisor, so zero or
  // less cannot be used.
  if (!Scaled || PixelsPerInch <= 0 || screen <= 0 || screen == PixelsPerInch) return;
  ChangeScale(screen, PixelsPerInch);
  // Recording the new resolution keeps a second call from scaling again. A form designed at 96
  // with ClientWidth 400 gets 600 on a screen of 144, and then counts as designed at 144.
  PixelsPerInch = screen;
}

void TForm::Show() {
  // Later calls show the same peer again, as Close only hides it.
  if (!peer_) peer_ = vcl::backend::CreateFormPeer(*this);
  peer_->Show();
}

void TForm::Close() {
  // Closing the main form ends the application too; other forms are just hidden.
  if (Application->MainForm() == this) Application->Terminate();
  if (peer_) peer_->Hide();
}

void TForm::Activate() {
  if (active_) return;
  // Set before the handler is called, so an activation caused by the handler itself does not run
  // it again.
  active_ = true;
  if (OnActivate) OnActivate(this);
}

void TForm::CaptionChanged() {
  if (peer_) peer_->CaptionChanged();
}
