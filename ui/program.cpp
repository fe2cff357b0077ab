#include "program.h"

#include "Main_source.h"
#include "about.h"
#include "application.h"
#include "error_dialog.h"
#include "finish.h"
#include "help.h"

namespace tervano {

void Start_program(TForm1* main_window) {
  Set_application_title("Tervano v2.3");
  Set_help_file("tervanohelp.hlp");
  Form1 = main_window;
  AboutBox = new TAboutBox;
  finishbox = new Tfinishbox;
  errorbox = new Terrorbox;
  Form1->show();
  // Activation starts an unattended run; without a window manager to do it
  // (a bare X server), the window asks for it itself.
  Form1->activateWindow();
}

void Close_program() {
  delete Help_window();
  delete errorbox;
  errorbox = nullptr;
  delete finishbox;
  finishbox = nullptr;
  delete AboutBox;
  AboutBox = nullptr;
  delete Form1;
  Form1 = nullptr;
}

}  // namespace tervano
