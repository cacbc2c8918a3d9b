#pragma once
// Qt's own texts in Brazilian Portuguese. The platform sets the labels it
// shows itself, but Qt's stock dialogs (the file dialog's tooltips, its
// context menu, the standard buttons) carry texts of their own, translated by
// the Debian package qt6-translations-l10n.
#include <QCoreApplication>

// Loads Qt's Brazilian Portuguese translations into app; false when the
// package's file is missing (Qt's texts then stay in English).
bool InstallQtTranslations(QCoreApplication& app);
