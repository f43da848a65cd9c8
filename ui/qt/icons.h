#pragma once
// The program's icons: our own small drawings in the icons resource, one per
// icon name that window definitions use ("VCRFIRST.ICO", "Insert.ico",
// "~Check.ico"). They are drawn by a renderer for the plain subset of SVG
// they are written in (rect, circle, and paths of M, L, H, V, C and Z).

#include <QIcon>
#include <QPixmap>
#include <string>

namespace norvane::ui::qt {

// The icon of a program icon name, without regard to case, a leading "~" or
// the ".ico" extension; the standard icons "ICON:EXCLAMATION",
// "ICON:QUESTION", "ICON:ASTERISK" and "ICON:HAND", and the window system's
// icons (ui::icon), are our drawings too. A null icon for an unknown name.
QIcon ResourceIcon(const std::string& name);
// Draws an SVG text of that subset at the given size.
QPixmap RenderIcon(const QByteArray& svg, int size);

}  // namespace norvane::ui::qt
