#pragma once

namespace ovrin {

// The program's entry procedure: hands the start-up values to the library and lets its start-up
// open the main window. Returns the process exit status.
int Main(int argc, char** argv);

}  // namespace ovrin
