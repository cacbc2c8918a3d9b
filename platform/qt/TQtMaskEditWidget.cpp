/*
 * Shows a TMaskEdit's text, caret and selection in a line edit whose own input handling is
 * switched off. Presses and drags are turned into character positions by Qt's text layout and
 * written to the model, and SyncText copies the model's state back into the widget. dragAnchor_
 * ties a press to the moves that follow it.
 */
#include "TQtMaskEditWidget.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "TQtFonts.h"
#include "ui/TMaskEdit.h"

TQtMaskEditWidget::TQtMaskEditWidget(TQtBackend& backend, TMaskEdit& edit, QWidget* parent)
    : QLineEdit(parent), TQtMirror(backend, edit) {
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setTextMargins(0, 0, 0, 0);
}

TMaskEdit* TQtMaskEditWidget::Edit() const { return dynamic_cast<TMaskEdit*>(Control()); }

void TQtMaskEditWidget::SyncText() {
    TMaskEdit* edit = Edit();
    if (!edit) return;
    const QString text = QString::fromStdString(edit->EditText());
    // setText moves the caret to the end and drops the selection, so an unchanged text is left
    // alone. Caret and selection are set in both cases.
    if (QLineEdit::text() != text) setText(text);
    if (edit->SelLength() > 0)
        setSelection(edit->SelStart(), edit->SelLength());
    else
        setCursorPosition(edit->SelStart());
}

void TQtMaskEditWidget::SyncAppearance() {
    TQtMirror::SyncAppearance();
    TMaskEdit* edit = Edit();
    if (!edit) return;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(edit->Color()));
    colours.setColor(QPalette::Text, ToQColor(edit->Font().Color()));
    setPalette(colours);
    setFrame(edit->BorderStyle() != bsNone);
}

void TQtMaskEditWidget::SyncFocus() { SyncText(); }

void TQtMaskEditWidget::MousePress(const QPoint& position, bool doubleClick) {
    TQtMirror::MousePress(position, doubleClick);
    TMaskEdit* edit = Edit();
    // Focus is tested after the base class has handled the press; a box without it leaves the
    // caret where it was.
    if (!edit || !edit->Focused()) return;
    if (doubleClick) {
        edit->SelectAll();
        // With no anchor, moves during the double click cannot shrink the full selection.
        dragAnchor_ = -1;
        return;
    }
    dragAnchor_ = cursorPositionAt(position);
    edit->SetSelStart(dragAnchor_);
}

void TQtMaskEditWidget::MouseMove(const QPoint& position) {
    TMaskEdit* edit = Edit();
    if (!edit || !edit->Focused() || dragAnchor_ < 0) return;
    const int at = cursorPositionAt(position);
    // The selection spans anchor and pointer in either direction: anchor 5 and pointer 2 give
    // start 2 and length 3.
    edit->SetSelStart(std::min(dragAnchor_, at));
    edit->SetSelLength(std::abs(at - dragAnchor_));
}

// These overrides do not call QLineEdit, so the text stays as SyncText set it; an ignored event
// may go on to the parent widget.
void TQtMaskEditWidget::keyPressEvent(QKeyEvent* event) { event->ignore(); }
void TQtMaskEditWidget::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }
void TQtMaskEditWidget::contextMenuEvent(QContextMenuEvent* event) { event->ignore(); }
void TQtMaskEditWidget::dropEvent(QDropEvent* event) { event->ignore(); }
