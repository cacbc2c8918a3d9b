/*
 * Holds the one application object, which owns components, reports errors and connects the
 * user-interface backend. Errors from user actions and from a form's creation end in
 * HandleException, which shows a dialog or, without a backend, writes to standard error. Forms to
 * be destroyed are first queued by Release and deleted later by DestroyReleased; a form being
 * destroyed signs off through FormDestroying, so no pointer to it stays behind.
 */
#include "TApplication.h"

#include <algorithm>
#include <iostream>

#include "Dialogs.h"
#include "component/TClassInfoBuilder.h"
#include "component/WaitPump.h"
#include "core/Exceptions.h"
#include "layout/TLayoutReader.h"

namespace {
TApplication applicationInstance;
}  // namespace

TApplication* Application = &applicationInstance;

TApplication::TApplication() : TComponent(nullptr) { SetName("Application"); }

// A form's destruction reaches FormDestroying, which uses mainForm_ and released_. Left to the
// base class's destructor, it would run after those members are gone.
TApplication::~TApplication() {
    // Nothing is left to show the forms; destroy them while this object is whole.
    SetBackend(nullptr);
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TApplication::HandleException(const std::exception& error) {
    // EAbort ends an action silently: no dialog and no log line.
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (!backend_) {
        std::cerr << error.what() << '\n';
        return;
    }
    MessageDlg(error.what(), mtError, {mbOK}, 0);
}

// Rethrowing is the way to get at the exception behind the pointer, which must not be null. One
// not derived from std::exception passes on to the caller.
void TApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::RunUserAction(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

TUserInterfaceBackend& TApplication::Backend() const {
    if (!backend_) throw Exception("No user-interface backend is installed");
    return *backend_;
}

// The wait pump changes together with the backend and holds its bare pointer, so a backend must be
// taken out here before it is destroyed.
void TApplication::SetBackend(TUserInterfaceBackend* backend) {
    backend_ = backend;
    if (backend)
        SetWaitPump([backend] { backend->PumpWhileWaiting(); });
    else
        SetWaitPump({});
}

void TApplication::Release(TForm& form) {
    // A form released twice is queued once, as DestroyReleased deletes each entry.
    if (std::find(released_.begin(), released_.end(), &form) == released_.end()) released_.push_back(&form);
}

void TApplication::DestroyReleased() {
    // Works from a copy because each deletion shortens released_. Modal forms stay queued for a
    // later call.
    std::vector<TForm*> due;
    for (TForm* form : released_)
        if (!form->Modal()) due.push_back(form);
    for (TForm* form : due) delete form;  // FormDestroying takes it off the list
}

void TApplication::FormDestroying(TForm& form) {
    if (mainForm_ == &form) mainForm_ = nullptr;
    released_.erase(std::remove(released_.begin(), released_.end(), &form), released_.end());
}

void TApplication::ReadLayouts(TForm& form) { ReadFormLayouts(form); }

void TApplication::FormCreated(TForm& form) {
    // Set before DoCreate, so the form's own creation code already finds itself as the main form.
    // If DoCreate fails, the error is reported and the form remains.
    if (!mainForm_) mainForm_ = &form;
    try {
        form.DoCreate();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

const TClassInfo& TApplication::StaticClassInfo() {
    // Built at the first call, so the parent's class information is ready whatever the order in
    // which the source files' static objects are initialized.
    static const TClassInfo info =
        TClassInfoBuilder<TApplication>("TApplication", &TComponent::StaticClassInfo()).Build();
    return info;
}
