#pragma once
// Icons read only when one is first drawn: the style's standard icons (the menu bar's extension
// button's, and any other a control asks for), and the program's own window icon, which only a
// platform that shows it asks for. Reading any icon file has Qt load every image plugin it has to
// learn the file's format; no window draws one at start-up.

#include <QIcon>
#include <QString>

// Puts the application's style behind one that hands out its standard icons deferred. Once is
// enough; later calls change nothing. Call with a QApplication in place, before the windows.
void DeferStandardIcons();

// The PNG file (a resource) as an icon, read when the icon is first drawn or measured; until
// then it counts as there.
QIcon DeferredPngIcon(const QString& file);
