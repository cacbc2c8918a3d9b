#pragma once
// The answers a test gives, in order, to the dialogs it expects. Answer
// takes the next one for a dialog that has come up: a dialog nobody expected
// is refused and fails the test, and an answer that leaves its dialog open
// fails it within 5 s instead of waiting for a person.
#include <QDialog>
#include <cstddef>
#include <deque>
#include <functional>

class TDialogAnswers {
public:
    using TAnswer = std::function<void(QDialog&)>;

    void push_back(TAnswer answer) { answers_.push_back(std::move(answer)); }
    bool empty() const { return answers_.empty(); }
    std::size_t size() const { return answers_.size(); }

    void Answer(QDialog& dialog);

private:
    std::deque<TAnswer> answers_;
};
