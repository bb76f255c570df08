#pragma once

#include <QString>

// The font family to ask for in place of a face the program was designed with ("Courier New",
// "Tahoma"): the face itself where it is installed; else an installed face with its metrics, so
// that columns of text line up the same; else, for a face the system has no stand-in for, the
// system's own user-interface face, which is what the font database falls back to for it.
//
// Asking the font database for a family it lacks is correct but slow: it sorts every font on the
// system to find the stand-in, which costs more than setting up the widget that asked. A family
// for which none of these holds is returned as it is, and the font database decides.
QString installedFamily(const QString &family);
