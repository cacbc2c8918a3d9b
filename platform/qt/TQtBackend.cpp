#include "TQtBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "TQtFonts.h"
#include "TQtFormWindow.h"
#include "TQtInputRouter.h"
#include "TQtMessageDialog.h"
#include "TQtMirror.h"
#include "TQtPasswordDialog.h"
#include "TQtProgressWindow.h"
#include "TQtRowPicker.h"
#include "TQtWidgetFactory.h"
#include "core/Exceptions.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TGraphicControl.h"

namespace {

Qt::CursorShape ShapeOf(TCursor cursor) {
    switch (cursor) {
        case crHourGlass: return Qt::WaitCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

// The window a dialog came from takes the keyboard back once the dialog has
// closed. A window manager would do it; without one (a bare X server, the
// offscreen platform) the keyboard stays with nobody, and the box that the
// platform focused shows no caret.
class TActivationReturn {
public:
    explicit TActivationReturn(QWidget* window) : window_(window) {}
    ~TActivationReturn() {
        if (window_ && window_->isVisible()) window_->activateWindow();
    }
    TActivationReturn(const TActivationReturn&) = delete;
    TActivationReturn& operator=(const TActivationReturn&) = delete;

private:
    QPointer<QWidget> window_;
};

// Runs onShown once window (a dialog, a menu) is up in its own event loop.
template <class TWindow>
void WhenShown(TWindow& window, const std::function<void(TWindow&)>& onShown) {
    if (onShown) QTimer::singleShot(0, &window, [&window, &onShown] { onShown(window); });
}

// Checked before the first member that needs Qt is made: without a
// QApplication, Qt would crash there rather than fail.
TQtBackend& WithQApplication(TQtBackend& backend) {
    if (!qApp) throw Exception("The Qt backend needs a QApplication");
    return backend;
}

}  // namespace

TQtBackend::TQtBackend()
    : router_(std::make_unique<TQtInputRouter>(WithQApplication(*this))),
      progress_(std::make_unique<TQtProgressWindow>()) {}

TQtBackend::~TQtBackend() {
    router_.reset();
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
    std::vector<TQtFormWindow*> windows;
    for (auto& [control, mirror] : mirrors_)
        if (auto* window = dynamic_cast<TQtFormWindow*>(mirror)) windows.push_back(window);
    for (TQtFormWindow* window : windows) delete window;
}

void TQtBackend::Register(TControl& control, TQtMirror& mirror) { mirrors_[&control] = &mirror; }

void TQtBackend::Unregister(TControl& control, TQtMirror& mirror) {
    auto it = mirrors_.find(&control);
    if (it != mirrors_.end() && it->second == &mirror) mirrors_.erase(it);
}

TQtMirror* TQtBackend::MirrorOf(const TControl& control) const {
    auto it = mirrors_.find(&control);
    return it == mirrors_.end() ? nullptr : it->second;
}

TQtFormWindow* TQtBackend::WindowOf(const TForm& form) const { return dynamic_cast<TQtFormWindow*>(MirrorOf(form)); }

TQtFormWindow& TQtBackend::EnsureWindow(TForm& form) {
    if (TQtFormWindow* window = WindowOf(form)) return *window;
    auto* window = new TQtFormWindow(*this, form);
    window->SyncAll();
    for (int i = 0; i < form.ControlCount(); ++i) Build(*form.Controls(i), window->ChildHost());
    SyncChildren(form);
    return *window;
}

TQtMirror& TQtBackend::Build(TControl& control, QWidget& parent) {
    TQtMirror& mirror = CreateMirror(*this, control, parent);
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (int i = 0; i < container->ControlCount(); ++i) Build(*container->Controls(i), mirror.ChildHost());
    }
    mirror.SyncAll();
    if (auto* container = dynamic_cast<TWinControl*>(&control)) SyncChildren(*container);
    return mirror;
}

void TQtBackend::SyncChildren(TWinControl& container) {
    TQtMirror* mirror = MirrorOf(container);
    if (!mirror) return;
    QWidget& host = mirror->ChildHost();
    // Children that left this container lose their widgets; a control put
    // elsewhere gets a new one from its new parent.
    for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* childMirror = dynamic_cast<TQtMirror*>(child);
        if (childMirror && childMirror->Control() && childMirror->Control()->Parent() != &container)
            Dismantle(*childMirror);
    }
    for (int i = 0; i < container.ControlCount(); ++i) {
        TControl& child = *container.Controls(i);
        TQtMirror* childMirror = MirrorOf(child);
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

void TQtBackend::Dismantle(TQtMirror& mirror) {
    QWidget& widget = mirror.Widget();
    for (QWidget* descendant : widget.findChildren<QWidget*>())
        if (auto* inner = dynamic_cast<TQtMirror*>(descendant)) inner->Detach();
    mirror.Detach();
    widget.hide();
    widget.deleteLater();
}

void TQtBackend::ControlChanged(TControl& control, TControlChange what) {
    if (auto* form = dynamic_cast<TForm*>(&control); form && what == TControlChange::Visibility) {
        FormVisibilityChanged(*form);
        return;
    }
    if (what == TControlChange::Children) {
        if (auto* container = dynamic_cast<TWinControl*>(&control)) SyncChildren(*container);
        return;
    }
    if (TQtMirror* mirror = MirrorOf(control)) mirror->Sync(what);
}

void TQtBackend::ControlDestroyed(TControl& control) {
    // Only the address is still good: the form part of it is gone already.
    EndModalLoops(&control);
    if (TQtMirror* mirror = MirrorOf(control)) Dismantle(*mirror);
}

void TQtBackend::FormVisibilityChanged(TForm& form) {
    if (!form.Visible()) {
        if (TQtFormWindow* window = WindowOf(form)) window->hide();
        EndModalLoops(&form);
        return;
    }
    TQtFormWindow& window = EnsureWindow(form);
    const Qt::WindowModality modality = form.Modal() ? Qt::ApplicationModal : Qt::NonModal;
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

void TQtBackend::EndModalLoops(const TControl* form) {
    for (TModalLoop& loop : modalLoops_)
        if (loop.Form == form) loop.Loop->quit();
}

void TQtBackend::RunModal(TForm& form) {
    TQtFormWindow& window = EnsureWindow(form);
    if (!window.isVisible() || window.windowModality() != Qt::ApplicationModal) FormVisibilityChanged(form);
    QEventLoop loop;
    modalLoops_.push_back({&form, &loop});
    struct TPop {
        std::vector<TModalLoop>& loops;
        ~TPop() { loops.pop_back(); }
    } pop{modalLoops_};
    if (OnFormShown) {
        QPointer<TQtFormWindow> shown(&window);
        QTimer::singleShot(0, &loop, [this, &form, shown] {
            if (shown && form.Visible()) OnFormShown(form, *shown);
        });
    }
    if (form.Visible()) loop.exec();
}

QWidget* TQtBackend::DialogParent() const {
    for (auto it = modalLoops_.rbegin(); it != modalLoops_.rend(); ++it)
        if (TQtFormWindow* window = WindowOf(*it->Form); window && window->isVisible()) return window;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return hostWindow_;
}

TModalResult TQtBackend::ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                           int /*helpContext*/) {
    QWidget* parent = DialogParent();
    TActivationReturn activation(parent);
    return RunMessageDialog(parent, text, type, buttons, OnDialogShown);
}

void TQtBackend::ShowProgress(TForm* over, int kind, const std::string& text) {
    QWidget* window = over ? WindowOf(*over) : nullptr;
    if (!window || !window->isVisible()) window = DialogParent();
    progress_->Start(window, kind, QString::fromStdString(text));
    PumpWhileWaiting();
}

void TQtBackend::HideProgress() { progress_->Stop(); }

std::optional<int> TQtBackend::PickRow(const TPickRowRequest& request) {
    QWidget* parent = DialogParent();
    TActivationReturn activation(parent);
    TQtRowPicker picker(request, parent);
    WhenShown<QDialog>(picker, OnDialogShown);
    picker.exec();
    return picker.Chosen();
}

std::optional<std::string> TQtBackend::AskPassword(const std::string& caption, const std::string& prompt) {
    QWidget* parent = DialogParent();
    TActivationReturn activation(parent);
    TQtPasswordDialog dialog(caption, prompt, parent);
    WhenShown<QDialog>(dialog, OnDialogShown);
    return dialog.Ask();
}

std::optional<std::string> TQtBackend::AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& text) {
    QWidget* parent = DialogParent();
    TActivationReturn activation(parent);
    QInputDialog dialog(parent);
    dialog.setObjectName("textPrompt");
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(text));
    dialog.setOkButtonText("OK");
    dialog.setCancelButtonText("Cancelar");
    WhenShown<QDialog>(dialog, OnDialogShown);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::optional<int> TQtBackend::PopupMenu(TControl& control, const std::vector<TMenuItem>& items) {
    TQtMirror* mirror = MirrorOf(control);
    QWidget* widget = mirror ? &mirror->Widget() : DialogParent();
    TActivationReturn activation(widget ? widget->window() : nullptr);
    QMenu menu(widget);
    menu.setObjectName("contextMenu");
    std::vector<QAction*> actions;
    for (const TMenuItem& item : items) {
        // After a tab, a menu shows the keys in its column of shortcuts.
        QString text = QString::fromStdString(item.Caption);
        if (!item.ShortCut.empty()) text += '\t' + QString::fromStdString(item.ShortCut);
        QAction* action = menu.addAction(text);
        action->setEnabled(item.Enabled);
        actions.push_back(action);
    }
    QPoint at = QCursor::pos();
    if (widget && !widget->rect().contains(widget->mapFromGlobal(at)))
        at = widget->mapToGlobal(widget->rect().center());
    WhenShown<QMenu>(menu, OnMenuShown);
    QAction* chosen = menu.exec(at);
    const auto it = std::find(actions.begin(), actions.end(), chosen);
    if (!chosen || it == actions.end()) return std::nullopt;
    return static_cast<int>(it - actions.begin());
}

void TQtBackend::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<std::string> TQtBackend::AskSaveFileName(const TSaveFileRequest& request) {
    QWidget* parent = DialogParent();
    TActivationReturn activation(parent);
    QFileDialog dialog(parent, QString::fromStdString(request.Title));
    dialog.setObjectName("saveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The platform asks before replacing a file, in the user's language.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QString::fromStdString(request.Filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.DefaultSuffix));
    // Where a person keeps such files, rather than wherever the program started.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.selectFile(QString::fromStdString(request.FileName));
    dialog.setLabelText(QFileDialog::LookIn, "Salvar em:");
    dialog.setLabelText(QFileDialog::FileName, "Nome do arquivo:");
    dialog.setLabelText(QFileDialog::FileType, "Tipo:");
    dialog.setLabelText(QFileDialog::Accept, "Salvar");
    dialog.setLabelText(QFileDialog::Reject, "Cancelar");
    WhenShown<QDialog>(dialog, OnDialogShown);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void TQtBackend::CursorChanged(TCursor cursor) {
    if (cursor == crDefault) {
        if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
        return;
    }
    if (cursorOverridden_)
        QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
    else
        QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    cursorOverridden_ = true;
}

void TQtBackend::PumpWhileWaiting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TQtBackend::RunUserAction(const std::function<void()>& action) {
    try {
        Application->RunUserAction(action);
    } catch (...) {
        // An error the application does not handle (not a std::exception)
        // still must not cross Qt's event loop, which cannot carry it.
        qCritical("An input handler raised an error that the application does not handle");
    }
}

int TQtBackend::TextWidth(const TFont& font, const std::string& text) const {
    return QFontMetrics(ToQFont(font)).horizontalAdvance(QString::fromStdString(text));
}

int TQtBackend::ScrollBarSize() const { return QScrollBar(Qt::Horizontal).sizeHint().height(); }
