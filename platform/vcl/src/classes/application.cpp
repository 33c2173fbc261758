/*
 * Runs the program's life cycle: Initialize opens the backend, AddForm loads each form's
 * description, and Run shows the main form and handles events until the application is terminated.
 * A failure in either of the first two is reported and halts with code 1.
 */
#include <vcl/forms.h>

#include <cstdio>

#include "backend/backend.h"

TApplication* Application = new TApplication(nullptr);

namespace {

// One line on standard error, headed by the program's name.
void Complain(const std::string& Message) {
  String program = ParamStr(0);
  // "/opt/demo/app" is shortened to "app"; a name without a slash stays whole.
  std::size_t slash = program.find_last_of('/');
  if (slash != String::npos) program.erase(0, slash + 1);
  std::fprintf(stderr, "%s: %s\n", program.c_str(), Message.c_str());
}

}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

void TApplication::Initialize() {
  std::string reason;
  if (!vcl::backend::Open(reason)) {
    Complain(reason);
    Halt(1);
  }
}

void TApplication::AddForm(TForm* Form) {
  String error;
  if (!Form->LoadDescription(error)) {
    Complain(error);
    Halt(1);
  }
  // The first form added becomes the main form; later ones leave it alone.
  if (main_form_ == nullptr) main_form_ = Form;
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  main_form_->Show();
  while (!terminated_) vcl::backend::HandleEvents();
}
