#pragma once
// The Qt side of one platform control: its widget, kept in step with the
// model. The model never learns of the widget; the backend tells the mirror
// what changed and the mirror reads the model again.
#include <QPoint>
#include <QWidget>

#include "ui/TControl.h"
#include "ui/TControlChange.h"

class TForm;
class TQtBackend;

class TQtMirror {
public:
    TQtMirror(TQtBackend& backend, TControl& control);
    virtual ~TQtMirror();
    TQtMirror(const TQtMirror&) = delete;
    TQtMirror& operator=(const TQtMirror&) = delete;

    // Null once the control is gone (the widget may outlive it briefly,
    // until Qt deletes it).
    TControl* Control() const { return control_; }
    virtual QWidget& Widget() = 0;
    // The widget that holds the children's widgets.
    virtual QWidget& ChildHost() { return Widget(); }
    // Where a child's (0, 0) lies in ChildHost: inside the control's frame.
    virtual QPoint ChildOrigin() const;

    // Reads the part of the model that changed.
    void Sync(TControlChange what);
    // Reads every part of the model (a new widget).
    void SyncAll();
    // A child's widget moved or resized (a scroll box recomputes its extent).
    virtual void ChildGeometryChanged() {}

    // The control is being destroyed: forget it.
    void Detach();

    // The user's mouse on the widget, which the input router hands over
    // (never to Qt's own handling). By default a press is a click on the
    // control through its form: the focus moves there when the control
    // takes it, then the control's click runs.
    virtual void MousePress(const QPoint& position, bool doubleClick);
    // A press of the right button: nothing by default; a control with a
    // context menu opens it.
    virtual void ContextMenuPress(const QPoint& /*position*/) {}
    virtual void MouseMove(const QPoint& /*position*/) {}
    virtual void MouseRelease(const QPoint& /*position*/) {}

protected:
    // The form the control lies on, or nullptr.
    TForm* Form() const;
    TQtBackend& Backend() const { return backend_; }
    virtual void SyncBounds();
    virtual void SyncVisibility();
    virtual void SyncEnabled();
    virtual void SyncText() {}
    virtual void SyncAppearance();
    virtual void SyncData() {}
    virtual void SyncFocus() {}
    // The widget's size for the control's size (a label widens to its text).
    virtual QSize WidgetSize() const;

private:
    TQtBackend& backend_;
    TControl* control_;
};
