/*
 * Takes each answer off the queue before running it, so a dialog opened from within an answer gets
 * the following one.
 */
#include "TDialogAnswers.h"

#include <QTimer>
#include <gtest/gtest.h>

void TDialogAnswers::Answer(QDialog& dialog) {
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        dialog.reject();
        return;
    }
    TAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    // With the dialog as context object, destroying it cancels the timer, so the captured
    // reference cannot dangle.
    QTimer::singleShot(5000, &dialog, [&dialog] {
        ADD_FAILURE() << "dialog " << dialog.windowTitle().toStdString() << " stayed open";
        dialog.reject();
    });
    answer(dialog);
}
