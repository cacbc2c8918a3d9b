#include "TQtFonts.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>
#include <cmath>
#include <optional>

namespace {

std::optional<QPalette::ColorRole> RoleOf(TColor color) {
    switch (color) {
        case clBtnFace: return QPalette::Button;
        case clBtnText: return QPalette::ButtonText;
        case clBtnHighlight: return QPalette::Light;
        case clBtnShadow: return QPalette::Dark;
        case clInfoBk: return QPalette::ToolTipBase;
        case clInfoText: return QPalette::ToolTipText;
        case clWindow: return QPalette::Base;
        case clWindowText: return QPalette::WindowText;
        case clHighlight: return QPalette::Highlight;
        case clHighlightText: return QPalette::HighlightedText;
        case clMenu: return QPalette::Window;
        case clMenuText: return QPalette::WindowText;
        default: return std::nullopt;
    }
}

// Sans fonts with metrics close to the small bitmap font layouts are drawn
// for, narrowest first among those commonly installed.
const QStringList& SansFallbacks() {
    static const QStringList families{"Microsoft Sans Serif", "Tahoma",    "Arial",       "Liberation Sans", "Arimo",
                                      "Nimbus Sans",          "Helvetica", "DejaVu Sans", "sans-serif"};
    return families;
}

}  // namespace

QColor ToQColor(TColor color) {
    if (color == clGrayText) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (auto role = RoleOf(color)) return QApplication::palette().color(QPalette::Active, *role);
    const TRGB rgb = ColorToRGB(color);
    return QColor(rgb.R, rgb.G, rgb.B);
}

QFont ToQFont(const TFont& font) {
    QFont result;
    QStringList families{QString::fromStdString(font.Name())};
    families << SansFallbacks();
    result.setFamilies(families);
    result.setStyleHint(QFont::SansSerif);
    // A negative height is the character height; a positive one the cell
    // height, of which the character takes about 11/13.
    const int height = font.Height();
    const int pixels = height < 0 ? -height : static_cast<int>(std::lround(height * 11.0 / 13.0));
    result.setPixelSize(pixels > 0 ? pixels : 11);
    const TFontStyles style = font.Style();
    result.setBold(style.Contains(fsBold));
    result.setItalic(style.Contains(fsItalic));
    result.setUnderline(style.Contains(fsUnderline));
    result.setStrikeOut(style.Contains(fsStrikeOut));
    return result;
}
