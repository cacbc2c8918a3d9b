#pragma once
// The progress animation: a small frameless window over a form, with a
// moving picture and a text. The picture's phase follows the clock, so it
// keeps moving whenever the wait pump lets Qt paint, however seldom a
// blocking call pumps. It takes no input.
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class TQtProgressWindow : public QWidget {
    Q_OBJECT
public:
    TQtProgressWindow();

    // Shows (or updates) the window with kind and text, centred over over
    // (the screen when null), and paints it at once.
    void Start(QWidget* over, int kind, const QString& text);
    void Stop();
    const QString& Text() const { return text_; }
    int Kind() const { return kind_; }
    // How many frames have been painted since Start (tests check it moves).
    int FramesPainted() const { return frames_; }
    // How many times the window came up.
    int TimesShown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintSearching(QPainter& painter, const QRect& area, double phase);
    void PaintSpinner(QPainter& painter, const QRect& area, double phase);

    QTimer timer_;
    QElapsedTimer clock_;
    QString text_;
    int kind_ = 0;
    int frames_ = 0;
    int shown_ = 0;
};
