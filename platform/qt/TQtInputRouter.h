#pragma once
// Watches every event of the application and takes the user's input meant
// for a mirrored form before Qt's widgets see it: keys become the form's key
// operations (so Tab and Shift+Tab, exit handlers and editing are the
// platform's), mouse presses on a control become the form's clicks, and a
// right press the control's context menu. Scroll bars and grid titles keep
// Qt's handling: scrolling and resizing columns change only the view, and a
// grid hands a title's click to its platform grid.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TQtBackend;
class TQtFormWindow;
class TQtMirror;

class TQtInputRouter : public QObject {
    Q_OBJECT
public:
    explicit TQtInputRouter(TQtBackend& backend);
    ~TQtInputRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Key(TQtFormWindow& window, const QKeyEvent& event);
    bool Mouse(QWidget& receiver, const QMouseEvent& event);

    TQtBackend& backend_;
    QPointer<QWidget> pressedWidget_;
};
