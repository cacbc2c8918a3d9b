/*
 * Works out which exit and enter events a focus change owes and runs them in order. SetFocus
 * checks its target, then either just places the focus (form hidden, or exit handlers running) or
 * calls Move, which runs the exits, places the focus and calls Enter. Place is the one spot that
 * changes focused_, so the form is notified there. exiting_ and redirected_ let a SetFocus made
 * inside an exit handler report back to the Move still on the stack.
 */
#include "TFocusManager.h"

#include "ComponentName.h"
#include "TForm.h"
#include "core/Exceptions.h"

namespace {

// The control, with the containers it lies in, in tab order, depth-first.
void DepthFirst(const TWinControl& container, std::vector<TWinControl*>& out) {
    for (TWinControl* child : container.TabList()) {
        out.push_back(child);
        DepthFirst(*child, out);
    }
}

bool IsCandidate(const TWinControl& control) { return control.TabStop() && control.Usable(); }

// Clears the flag on scope exit, so an exception from a handler cannot leave it set.
struct TFlagGuard {
    bool& flag;
    ~TFlagGuard() { flag = false; }
};

}  // namespace

void TFocusManager::SetFocus(TWinControl& target) {
    Check(target);
    if (exiting_) {
        Place(&target);
        redirected_ = true;
        return;
    }
    if (!form_.Visible()) {
        Place(&target);
        return;
    }
    if (focused_ == &target) return;
    Move(focused_, target);
}

void TFocusManager::SelectNext(bool forward) {
    std::vector<TWinControl*> order;
    DepthFirst(form_, order);
    if (order.empty()) return;
    auto count = static_cast<std::ptrdiff_t>(order.size());
    // Without a focused control the start lies just outside the list, so the first step lands on
    // index 0 going forward and on the last index going back.
    std::ptrdiff_t start = forward ? -1 : count;
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (order[static_cast<std::size_t>(i)] == focused_) start = i;
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        // Adding count before the second % keeps the index from going negative: with 4 controls,
        // one step back from 0 gives -1, then 3.
        std::ptrdiff_t i = ((forward ? start + step : start - step) % count + count) % count;
        TWinControl* candidate = order[static_cast<std::size_t>(i)];
        if (!IsCandidate(*candidate)) continue;
        if (candidate != focused_) SetFocus(*candidate);
        return;
    }
}

std::vector<TWinControl*> TFocusManager::TabSequence() const {
    std::vector<TWinControl*> order;
    DepthFirst(form_, order);
    std::vector<TWinControl*> sequence;
    for (TWinControl* control : order)
        if (IsCandidate(*control)) sequence.push_back(control);
    return sequence;
}

void TFocusManager::FormShown() {
    TWinControl* target = focused_ && focused_->Usable() ? focused_ : nullptr;
    if (!target) {
        std::vector<TWinControl*> sequence = TabSequence();
        if (!sequence.empty()) target = sequence.front();
    }
    Place(target);
    if (target) Enter(nullptr, *target);
}

void TFocusManager::ControlRemoved(TControl& control) {
    // Climbs from the focused control, so removing one of its containers clears the focus too. No
    // exit events run.
    for (TControl* c = focused_; c; c = c->Parent())
        if (c == &control) {
            Place(nullptr);
            return;
        }
}

void TFocusManager::Move(TWinControl* from, TWinControl& target) {
    if (from) {
        // Collected before a handler runs, so the list reflects the containers as they were when
        // the move began.
        std::vector<TWinControl*> leaving;
        for (TWinControl* c = from; c && c != &form_ && !c->ContainsControl(&target); c = c->Parent())
            leaving.push_back(c);
        exiting_ = true;
        redirected_ = false;
        // The flag drops at the end of this block, before Enter runs: a SetFocus from an enter
        // handler is a full move, not a redirect.
        TFlagGuard guard{exiting_};
        for (TWinControl* c : leaving) {
            c->DoExit();
            if (redirected_) break;
        }
    }
    if (redirected_) {
        redirected_ = false;
        if (focused_ && focused_ != from) Enter(from, *focused_);
        return;
    }
    Place(&target);
    Enter(from, target);
}

void TFocusManager::Enter(TWinControl* from, TWinControl& target) {
    std::vector<TWinControl*> entering;
    for (TWinControl* c = &target; c && c != &form_ && !(from && c->ContainsControl(from)); c = c->Parent())
        entering.push_back(c);
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
        (*it)->DoEnter();
        if (focused_ != &target) return;
    }
}

void TFocusManager::Place(TWinControl* control) {
    if (control == focused_) return;
    focused_ = control;
    form_.Notify(TControlChange::Focus);
}

void TFocusManager::Check(TWinControl& target) const {
    if (target.ParentForm() != &form_)
        throw Exception("Cannot focus " + NameOf(target) + ": it does not lie on " + NameOf(form_));
    if (!target.Usable()) throw Exception("Cannot focus " + NameOf(target) + ": it is invisible or disabled");
}
