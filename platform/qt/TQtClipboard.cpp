/*
 * Hands UTF-8 text to Qt's clipboard, which needs a running QGuiApplication.
 */
#include "TQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

void SetSystemClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
