/*
 * Copies a control's state onto its Qt widget, reading the control afresh each time. Sync handles
 * the one part a change names, while SyncAll fills a new widget. The mirror enters itself in the
 * backend when constructed and leaves it in Detach; from then on the control pointer is null, and
 * Sync and SyncAll do nothing.
 */
#include "TQtMirror.h"

#include "TQtBackend.h"
#include "TQtFonts.h"
#include "ui/TForm.h"
#include "ui/TWinControl.h"

TQtMirror::TQtMirror(TQtBackend& backend, TControl& control) : backend_(backend), control_(&control) {
    // The derived part is not built yet, so Register may keep the reference but must not call
    // Widget() or another virtual method.
    backend_.Register(control, *this);
}

TQtMirror::~TQtMirror() { Detach(); }

void TQtMirror::Detach() {
    // A second call, such as the destructor's after an earlier Detach, ends here, so the mirror is
    // unregistered once.
    if (!control_) return;
    backend_.Unregister(*control_, *this);
    control_ = nullptr;
}

QPoint TQtMirror::ChildOrigin() const {
    const auto* container = dynamic_cast<const TWinControl*>(control_);
    const int frame = container ? container->FrameWidth() : 0;
    return {frame, frame};
}

void TQtMirror::Sync(TControlChange what) {
    if (!control_) return;
    switch (what) {
        case TControlChange::Bounds: SyncBounds(); break;
        case TControlChange::Visibility: SyncVisibility(); break;
        case TControlChange::Enabled: SyncEnabled(); break;
        case TControlChange::Text: SyncText(); break;
        case TControlChange::Appearance: SyncAppearance(); break;
        case TControlChange::Data: SyncData(); break;
        case TControlChange::Focus: SyncFocus(); break;
        case TControlChange::Children: break;  // the backend rebuilds the children
    }
}

void TQtMirror::SyncAll() {
    if (!control_) return;
    Widget().setObjectName(QString::fromStdString(control_->Name()));
    SyncAppearance();
    SyncText();
    SyncData();
    SyncBounds();
    // Visibility comes last, when the widget already has its text, place and size.
    SyncEnabled();
    SyncVisibility();
}

QSize TQtMirror::WidgetSize() const { return {control_->Width(), control_->Height()}; }

void TQtMirror::SyncBounds() {
    QPoint origin;
    if (TQtMirror* parent = control_->Parent() ? backend_.MirrorOf(*control_->Parent()) : nullptr)
        origin = parent->ChildOrigin();
    // Example: Left 10 and Top 5 in a parent with a frame of 2 give (12, 7). With no parent mirror
    // the origin is (0, 0).
    Widget().setGeometry(QRect(origin + QPoint(control_->Left(), control_->Top()), WidgetSize()));
    // Told only after the move, because a scroll box measures its children's new geometry.
    if (TQtMirror* parent = control_->Parent() ? backend_.MirrorOf(*control_->Parent()) : nullptr)
        parent->ChildGeometryChanged();
}

void TQtMirror::SyncVisibility() { Widget().setVisible(control_->Visible()); }

void TQtMirror::SyncEnabled() { Widget().setEnabled(control_->Enabled()); }

void TQtMirror::SyncAppearance() {
    QWidget& widget = Widget();
    widget.setFont(ToQFont(control_->Font()));
    widget.setToolTip(control_->ShowHint() ? QString::fromStdString(control_->Hint()) : QString());
    widget.update();
}

TForm* TQtMirror::Form() const { return control_ ? control_->ParentForm() : nullptr; }

void TQtMirror::MousePress(const QPoint&, bool) {
    if (TForm* form = Form()) form->DispatchClick(*control_);
}
