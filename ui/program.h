// The program's start: its title, its help file and its four forms.
#pragma once

namespace tervano {

class TForm1;

// Sets the title and the help file, creates the forms in order (the main
// window given, then the About, finished and error dialogs) and shows the
// main window.
void Start_program(TForm1* main_window);

// Releases the four forms.
void Close_program();

}  // namespace tervano
