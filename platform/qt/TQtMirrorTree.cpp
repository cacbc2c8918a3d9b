/*
 * Platform controls are mapped to their Qt mirrors, and model changes are applied to the widget
 * tree. ControlChanged is the main entry: a form's visibility goes to the window code, a change of
 * children to SyncChildren, and the rest to the control's own mirror. Build and SyncChildren call
 * each other to create what is missing, and Dismantle retires what no longer belongs. Modal forms
 * nest as a stack of event loops, which hiding or destroying the form asks to quit.
 */
#include "TQtMirrorTree.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "TQtFormWindow.h"
#include "TQtMirror.h"
#include "TQtWidgetFactory.h"
#include "ui/TForm.h"
#include "ui/TGraphicControl.h"

TQtMirrorTree::TQtMirrorTree(TQtBackend& backend) : backend_(backend) {}

TQtMirrorTree::~TQtMirrorTree() {
    // Collected first, because mirrors unregister as they are destroyed and would change the map
    // during the loop. Child widgets go with their window.
    std::vector<TQtFormWindow*> windows;
    for (auto& [control, mirror] : mirrors_)
        if (auto* window = dynamic_cast<TQtFormWindow*>(mirror)) windows.push_back(window);
    for (TQtFormWindow* window : windows) delete window;
}

void TQtMirrorTree::Register(TControl& control, TQtMirror& mirror) { mirrors_[&control] = &mirror; }

void TQtMirrorTree::Unregister(TControl& control, TQtMirror& mirror) {
    auto it = mirrors_.find(&control);
    // The control may already have a new mirror when its old one unregisters, and that newer entry
    // must stay.
    if (it != mirrors_.end() && it->second == &mirror) mirrors_.erase(it);
}

TQtMirror* TQtMirrorTree::MirrorOf(const TControl& control) const {
    auto it = mirrors_.find(&control);
    return it == mirrors_.end() ? nullptr : it->second;
}

TQtFormWindow* TQtMirrorTree::WindowOf(const TForm& form) const { return dynamic_cast<TQtFormWindow*>(MirrorOf(form)); }

TQtFormWindow& TQtMirrorTree::EnsureWindow(TForm& form) {
    if (TQtFormWindow* window = WindowOf(form)) return *window;
    auto* window = new TQtFormWindow(backend_, form);
    window->SyncAll();
    for (int i = 0; i < form.ControlCount(); ++i) Build(*form.Controls(i), window->ChildHost());
    SyncChildren(form);
    return *window;
}

QWidget* TQtMirrorTree::TopModalWindow() const {
    // Searched from the innermost loop outward. If B was opened over A and is now hidden while its
    // loop is still unwinding, A's window is returned.
    for (auto it = modalLoops_.rbegin(); it != modalLoops_.rend(); ++it)
        if (TQtFormWindow* window = WindowOf(*it->Form); window && window->isVisible()) return window;
    return nullptr;
}

// Creates the mirror, then the children's mirrors inside its ChildHost, and only then reads the
// model into it. The closing SyncChildren finds the children in place and mainly sets their
// stacking order.
TQtMirror& TQtMirrorTree::Build(TControl& control, QWidget& parent) {
    TQtMirror& mirror = CreateMirror(backend_, control, parent);
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (int i = 0; i < container->ControlCount(); ++i) Build(*container->Controls(i), mirror.ChildHost());
    }
    mirror.SyncAll();
    if (auto* container = dynamic_cast<TWinControl*>(&control)) SyncChildren(*container);
    return mirror;
}

void TQtMirrorTree::SyncChildren(TWinControl& container) {
    TQtMirror* mirror = MirrorOf(container);
    if (!mirror) return;
    QWidget& host = mirror->ChildHost();
    // Children that left this container lose their widgets; a control put
    // elsewhere gets a new one from its new parent.
    for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* childMirror = dynamic_cast<TQtMirror*>(child);
        // Qt's own helper widgets are not mirrors and are passed over, as are mirrors already
        // detached and waiting for deletion.
        if (childMirror && childMirror->Control() && childMirror->Control()->Parent() != &container)
            Dismantle(*childMirror);
    }
    for (int i = 0; i < container.ControlCount(); ++i) {
        TControl& child = *container.Controls(i);
        TQtMirror* childMirror = MirrorOf(child);
        // The new container may be synced before the old one, so a mirror still sitting under
        // another host is replaced here.
        if (childMirror && childMirror->Widget().parentWidget() != &host) {
            Dismantle(*childMirror);
            childMirror = nullptr;
        }
        if (!childMirror) Build(child, host);
    }
    // Graphic controls are drawn on their parent, under every windowed one.
    for (bool graphic : {true, false})
        for (int i = 0; i < container.ControlCount(); ++i) {
            TControl& child = *container.Controls(i);
            if ((dynamic_cast<TGraphicControl*>(&child) != nullptr) == graphic)
                if (TQtMirror* childMirror = MirrorOf(child)) childMirror->Widget().raise();
        }
}

// Detaches the whole subtree at once, because deletion is deferred and the widgets can outlive
// their controls for a while. Deferring it matters when this runs from an event on the very widget
// being removed.
void TQtMirrorTree::Dismantle(TQtMirror& mirror) {
    QWidget& widget = mirror.Widget();
    for (QWidget* descendant : widget.findChildren<QWidget*>())
        if (auto* inner = dynamic_cast<TQtMirror*>(descendant)) inner->Detach();
    mirror.Detach();
    widget.hide();
    widget.deleteLater();
}

void TQtMirrorTree::ControlChanged(TControl& control, TControlChange what) {
    if (auto* form = dynamic_cast<TForm*>(&control); form && what == TControlChange::Visibility) {
        FormVisibilityChanged(*form);
        return;
    }
    if (what == TControlChange::Children) {
        if (auto* container = dynamic_cast<TWinControl*>(&control)) SyncChildren(*container);
        return;
    }
    // A control without a mirror needs nothing now: SyncAll reads its full state when one is
    // built.
    if (TQtMirror* mirror = MirrorOf(control)) mirror->Sync(what);
}

void TQtMirrorTree::ControlDestroyed(TControl& control) {
    EndModalLoops(&control);
    if (TQtMirror* mirror = MirrorOf(control)) Dismantle(*mirror);
}

void TQtMirrorTree::FormVisibilityChanged(TForm& form) {
    if (!form.Visible()) {
        if (TQtFormWindow* window = WindowOf(form)) window->hide();
        EndModalLoops(&form);
        return;
    }
    TQtFormWindow& window = EnsureWindow(form);
    const Qt::WindowModality modality = form.Modal() ? Qt::ApplicationModal : Qt::NonModal;
    // Qt ignores a new modality on a visible window, so the window is hidden first and shown again
    // below.
    if (window.windowModality() != modality) {
        window.hide();
        window.setWindowModality(modality);
    }
    if (!window.isVisible()) {
        window.Place();
        window.show();
    }
    window.raise();
    window.activateWindow();
    window.Sync(TControlChange::Focus);
}

void TQtMirrorTree::EndModalLoops(const TControl* form) {
    // quit() only asks: a loop with another one nested inside it returns after the inner one has
    // ended.
    for (TModalLoop& loop : modalLoops_)
        if (loop.Form == form) loop.Loop->quit();
}

void TQtMirrorTree::RunModal(TForm& form, const std::function<void(TForm&, TQtFormWindow&)>& onShown) {
    TQtFormWindow& window = EnsureWindow(form);
    // Visible and Modal must be set on the form beforehand, since FormVisibilityChanged reads
    // both.
    if (!window.isVisible() || window.windowModality() != Qt::ApplicationModal) FormVisibilityChanged(form);
    QEventLoop loop;
    modalLoops_.push_back({&form, &loop});
    // Pops on every way out, exceptions included. Loops nest strictly, so the last entry is the
    // one pushed here.
    struct TPop {
        std::vector<TModalLoop>& loops;
        ~TPop() { loops.pop_back(); }
    } pop{modalLoops_};
    if (onShown) {
        QPointer<TQtFormWindow> shown(&window);
        QTimer::singleShot(0, &loop, [&onShown, &form, shown] {
            if (shown && form.Visible()) onShown(form, *shown);
        });
    }
    // A form hidden while it was being shown must not enter the loop: a quit() before exec() has
    // no effect, and nothing would end the wait.
    if (form.Visible()) loop.exec();
}
