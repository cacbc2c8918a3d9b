#include "TQtCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

Qt::CursorShape ShapeOf(TCursor cursor) {
    switch (cursor) {
        case crHourGlass: return Qt::WaitCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

}  // namespace

TQtCursor::~TQtCursor() {
    if (overridden_) QGuiApplication::restoreOverrideCursor();
}

void TQtCursor::Show(TCursor cursor) {
    if (cursor == crDefault) {
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
        return;
    }
    // Qt keeps a stack of override cursors: one entry is changed, never a
    // second pushed, so that one restore gives the widgets their shapes back.
    if (overridden_)
        QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
    else
        QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    overridden_ = true;
}
