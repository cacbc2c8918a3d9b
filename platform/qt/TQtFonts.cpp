#include "TQtFonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <array>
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

struct TFaceSubstitute {
    const char* Named;  // as a layout names it
    const char* Face;   // the installed face with its metrics
};

constexpr std::array Substitutes{
    TFaceSubstitute{"MS Sans Serif", "Tahoma"},
    TFaceSubstitute{"Microsoft Sans Serif", "Tahoma"},
    TFaceSubstitute{"MS Shell Dlg", "Tahoma"},
    TFaceSubstitute{"MS Shell Dlg 2", "Tahoma"},
    TFaceSubstitute{"Arial", "Liberation Sans"},
    TFaceSubstitute{"Helvetica", "Liberation Sans"},
    TFaceSubstitute{"Times New Roman", "Liberation Serif"},
    TFaceSubstitute{"Courier New", "Liberation Mono"},
};

// The metric faces' files as their Debian packages install them.
constexpr std::array FaceFiles{
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
};

// Once per process, with a QApplication running. Files fontconfig already
// knows are added again harmlessly; missing files are left to the check of
// HasLaidOutFace.
void RegisterFaceFiles() {
    static const bool registered = [] {
        for (const char* file : FaceFiles)
            if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
        return true;
    }();
    (void)registered;
}

// Sans fonts whose widths come closest to the laid-out faces, narrowest
// first among those commonly installed.
const QStringList& SansFallbacks() {
    static const QStringList families{"Arimo", "Nimbus Sans", "Helvetica", "DejaVu Sans", "sans-serif"};
    return families;
}

}  // namespace

QColor ToQColor(TColor color) {
    if (color == clGrayText) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    if (auto role = RoleOf(color)) return QApplication::palette().color(QPalette::Active, *role);
    const TRGB rgb = ColorToRGB(color);
    return QColor(rgb.R, rgb.G, rgb.B);
}

QString LaidOutFace(const QString& family) {
    for (const TFaceSubstitute& substitute : Substitutes)
        if (family.compare(QLatin1String(substitute.Named), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(substitute.Face);
    return family;
}

bool HasLaidOutFace(const QString& family) {
    RegisterFaceFiles();
    return QFontDatabase::families().contains(LaidOutFace(family), Qt::CaseInsensitive);
}

QFont ToQFont(const TFont& font) {
    RegisterFaceFiles();
    QStringList families{LaidOutFace(QString::fromStdString(font.Name()))};
    families << SansFallbacks();
    QFont result;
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
