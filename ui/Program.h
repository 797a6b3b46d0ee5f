#pragma once
// The program as it starts: its title and its four windows, created in this order; the first is
// the main window.

class TApplication;

void CreateProgram(TApplication& app);

// Ends the program without ending the process: its windows go, the names of the four and the
// run's asking with them, so a next start begins as the first did.
void EndProgram(TApplication& app);
