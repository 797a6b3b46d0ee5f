#pragma once
// The program as it starts: its title and its four windows, created in this order; the first is
// the main window.

class TApplication;

void CreateProgram(TApplication& app);
