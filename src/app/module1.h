#pragma once

namespace ovrin {

class frmMain;

// Runs the main window: its load once the event loop runs, so that closing the window while
// the load still works (a slow company, a wait for the user name) ends the program; returns
// when the program ends.
int RunMainWindow(frmMain& window);

// The program's entry procedure: hands the start-up values to the library and lets its start-up
// open the main window. Returns the process exit status.
int Main(int argc, char** argv);

}  // namespace ovrin
