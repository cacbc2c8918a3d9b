#pragma once
// The platform's colours and fonts as Qt draws them.
//
// Layouts are drawn in pixels for the faces they name, so a font resolves
// first to a face with the same metrics (LaidOutFace), and only when that is
// missing to the sans fallbacks. The metric faces come from Debian packages:
// fonts-wine's scalable "Tahoma" with its own bold face (the bold's widths,
// though its strokes are hardly heavier) stands for the dialog faces
// ("MS Sans Serif" and its kin), fonts-liberation's faces for the core
// faces ("Arial" -> "Liberation Sans", ...). Their files are registered with
// Qt from the packages' folders on first use, as fontconfig may not know the
// fonts-wine folder. fonts-wine's own "MS Sans Serif" is a bitmap with one
// regular strike: no bold, no sizes for scaled screens, and wider than the
// layouts' widths ("XNR47300" takes 53 pixels where 51 are laid out), so it
// is not used.
#include <QColor>
#include <QFont>
#include <QString>

#include "ui/TColor.h"
#include "ui/TFont.h"

// A plain colour as its RGB; a system colour from the running desktop's
// palette where Qt has a role for it (clBtnFace: Button, clInfoBk:
// ToolTipBase, clWindow: Base, ...), otherwise the platform's default theme.
QColor ToQColor(TColor color);

// The metric-compatible face for a family a layout names, or the name itself
// when there is none.
QString LaidOutFace(const QString& family);

// Whether the metric face of family is installed (registering the package
// files on first use): without it texts take the fallbacks' wider widths.
bool HasLaidOutFace(const QString& family);

// The font at its pixel height (96 dpi pixels; Qt scales them on high-dpi
// screens), in the face LaidOutFace gives, then in the fallbacks.
QFont ToQFont(const TFont& font);
