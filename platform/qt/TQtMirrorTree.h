#pragma once
// The mirror tree: every control of a shown platform form has a mirror (a
// widget) under its form's window, in the model's order of parents and
// children. The tree builds a form's window with all its widgets the first
// time the form is shown, keeps the widgets' parents in step as controls
// move between containers, dismantles the mirrors of destroyed controls,
// shows and hides the windows as the forms' visibility changes, and runs a
// modal form's event loop until the form is hidden or destroyed.
//
// Mirrors register themselves as they are made and unregister as they go;
// the tree owns the form windows and deletes those left when it goes.
#include <functional>
#include <unordered_map>
#include <vector>

#include "ui/TControlChange.h"

class QEventLoop;
class QWidget;
class TControl;
class TForm;
class TQtBackend;
class TQtFormWindow;
class TQtMirror;
class TWinControl;

class TQtMirrorTree {
public:
    // Mirrors are made for backend, which hands them the user's input.
    explicit TQtMirrorTree(TQtBackend& backend);
    ~TQtMirrorTree();
    TQtMirrorTree(const TQtMirrorTree&) = delete;
    TQtMirrorTree& operator=(const TQtMirrorTree&) = delete;

    // The mirror of a control, or nullptr while its form has no window.
    TQtMirror* MirrorOf(const TControl& control) const;
    // The window of a form, or nullptr before it was first shown.
    TQtFormWindow* WindowOf(const TForm& form) const;
    // The window of a form, built with all its widgets when it has none.
    TQtFormWindow& EnsureWindow(TForm& form);
    // The visible window of the innermost form in a modal loop, or nullptr.
    QWidget* TopModalWindow() const;

    // Shows form as modal and returns once it is hidden or destroyed;
    // onShown runs once its window is up in the loop.
    void RunModal(TForm& form, const std::function<void(TForm&, TQtFormWindow&)>& onShown);
    void ControlChanged(TControl& control, TControlChange what);
    // Only the address of control is still good: its form part is gone.
    void ControlDestroyed(TControl& control);

    // Called by mirrors when they are made and destroyed.
    void Register(TControl& control, TQtMirror& mirror);
    void Unregister(TControl& control, TQtMirror& mirror);

private:
    struct TModalLoop {
        TForm* Form;
        QEventLoop* Loop;
    };

    TQtMirror& Build(TControl& control, QWidget& parent);
    void SyncChildren(TWinControl& container);
    void Dismantle(TQtMirror& mirror);
    void FormVisibilityChanged(TForm& form);
    void EndModalLoops(const TControl* form);

    TQtBackend& backend_;
    std::unordered_map<const TControl*, TQtMirror*> mirrors_;
    std::vector<TModalLoop> modalLoops_;
};
