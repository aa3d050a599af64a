#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

// The desktop's colours for the roles the screen names, read at run time.
namespace SystemColours {
inline QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }
inline QColor highlight() { return QApplication::palette().color(QPalette::Highlight); }
inline QColor highlightText() { return QApplication::palette().color(QPalette::HighlightedText); }
inline QColor window() { return QApplication::palette().color(QPalette::Base); }
inline QColor windowText() { return QApplication::palette().color(QPalette::Text); }
inline QColor menuText() { return QApplication::palette().color(QPalette::WindowText); }
} // namespace SystemColours
