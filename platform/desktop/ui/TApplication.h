#pragma once
// The application object: owner of the forms, the main form, the general
// error handling and the user-interface backend. One global instance,
// Application.
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "TForm.h"
#include "TUserInterfaceBackend.h"
#include "component/TComponent.h"

class TApplication : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    TApplication();
    ~TApplication() override;

    // Creates a form of class T owned by the application and reads its
    // layouts. An exception until then (constructor, layout) destroys the
    // half-built form, leaves reference untouched and propagates. Then fills
    // reference, makes the form the main form when there is none, and runs
    // its OnCreate; an exception leaving OnCreate goes to HandleException and
    // the creation completes.
    template <class T>
    void CreateForm(T*& reference) {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
        std::unique_ptr<T> form = std::make_unique<T>(this);
        ReadLayouts(*form);
        reference = form.release();
        FormCreated(*reference);
    }

    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // The general error handling: shows the error's message in an mtError
    // dialog with an OK button; an EAbort shows nothing. Without a backend
    // the message goes to the standard error stream.
    void HandleException(const std::exception& error);
    // The same for a captured exception. One that does not derive from
    // std::exception is not ours to handle: it is rethrown.
    void HandleException(std::exception_ptr error);
    // Runs a user action as the modal loop does: an exception derived from
    // std::exception goes to HandleException; others propagate.
    void RunUserAction(const std::function<void()>& action);

    // The installed backend; Backend() raises Exception when there is none.
    TUserInterfaceBackend* BackendOrNull() const { return backend_; }
    TUserInterfaceBackend& Backend() const;
    // Installs backend (nullptr: none) and its wait pump.
    void SetBackend(TUserInterfaceBackend* backend);

    // Destroys form once no modal loop of it runs (close action caFree).
    void Release(TForm& form);
    // Destroys the released forms whose modal loops have ended.
    void DestroyReleased();

    // Called by forms.
    void FormDestroying(TForm& form);

private:
    void ReadLayouts(TForm& form);
    void FormCreated(TForm& form);

    TForm* mainForm_ = nullptr;
    TUserInterfaceBackend* backend_ = nullptr;
    std::vector<TForm*> released_;
};

extern TApplication* Application;
