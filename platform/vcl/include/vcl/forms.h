// Forms and the application object.
#ifndef VCL_FORMS_H
#define VCL_FORMS_H

#include <memory>
#include <set>

#include <vcl/controls.h>

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };
using TBorderIcons = std::set<TBorderIcon>;
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned };

class TFormPeer;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // Left and Top place the outer frame on the screen.
  int ClientWidth = 0;
  int ClientHeight = 0;
  // Without biMinimize and biMaximize the title bar offers close only;
  // the border stays sizeable either way.
  TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poDesigned;
  bool AutoScroll = true;
  // The screen resolution the form was designed for; a Scaled form is
  // scaled from it to the screen's as it is read.
  int PixelsPerInch = 96;
  bool Scaled = true;
  int TextHeight = 13;
  // Runs each time the form becomes the active window.
  TNotifyEvent OnActivate;

  void Show();
  // Hides the form; closing the main form ends the application.
  void Close();
  bool Active() const { return active_; }

  // Called by the backend as the window gains or loses activation.
  void Activate();
  void Deactivate() { active_ = false; }

  bool ReadProperty(const String& PropName, TReader& Reader) override;

  // The controls and the client area scale; the form keeps its place.
  void ChangeScale(int M, int D) override;

 protected:
  // Names the form's component fields and handlers for its description.
  virtual void Publish(TPublished& Published);

 private:
  friend class TReader;
  friend class TApplication;
  void CaptionChanged() override;
  // Reads the description stored as a resource under the class name.
  bool LoadDescription(String& Error);
  // Called by the reader once the description is read, before the
  // components are told that they are loaded.
  void ScaleToScreen();

  std::unique_ptr<TFormPeer> peer_;
  bool active_ = false;
};

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);

  // Connects to the display; without one, says so and ends with status 1.
  void Initialize();

  // Creates a form of class T, stores it in Reference and loads its
  // description (TForm::LoadDescription, then the reader in
  // src/streaming/reader.h); the first form created is the main form.
  template <class T>
  void CreateForm(TClass<T>, T** Reference) {
    T* form = new T(this);
    *Reference = form;
    AddForm(form);
  }

  // Shows the main form and handles events until Terminate.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  TForm* MainForm() const { return main_form_; }

 private:
  void AddForm(TForm* Form);

  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

extern TApplication* Application;

#endif
