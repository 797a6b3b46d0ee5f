#pragma once
// The style's standard icons (the menu bar's extension button's, and any other a control asks for)
// read only when one is first drawn. Reading any icon file has Qt load every image plugin it has
// to learn the file's format; no window draws one at start-up.

// Puts the application's style behind one that hands out its standard icons deferred. Once is
// enough; later calls change nothing. Call with a QApplication in place, before the windows.
void DeferStandardIcons();
