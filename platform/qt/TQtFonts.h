#pragma once
// The platform's colours and fonts as Qt draws them.
#include <QColor>
#include <QFont>

#include "ui/TColor.h"
#include "ui/TFont.h"

// A plain colour as its RGB; a system colour from the running desktop's
// palette where Qt has a role for it (clBtnFace: Button, clInfoBk:
// ToolTipBase, clWindow: Base, ...), otherwise the platform's default theme.
QColor ToQColor(TColor color);

// The font at its pixel height (96 dpi pixels; Qt scales them on high-dpi
// screens). A family missing here falls back to a close sans font: "MS Sans
// Serif" is rarely installed outside its home system.
QFont ToQFont(const TFont& font);
