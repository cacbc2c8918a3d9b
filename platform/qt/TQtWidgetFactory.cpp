/*
 * Chooses and creates the widget that mirrors a control, by testing the control's dynamic type.
 * The result is both a QWidget under the given parent and a mirror registered with the backend.
 */
#include "TQtWidgetFactory.h"

#include "TQtContainerWidget.h"
#include "TQtGridWidget.h"
#include "TQtLabelWidget.h"
#include "TQtMaskEditWidget.h"
#include "TQtScrollBoxWidget.h"
#include "TQtSpeedButtonWidget.h"
#include "ui/TDBGrid.h"
#include "ui/TLabel.h"
#include "ui/TMaskEdit.h"
#include "ui/TScrollBox.h"
#include "ui/TSpeedButton.h"

namespace {

// A graphic control of a kind without a widget of its own: drawn as nothing,
// but present, so its bounds and visibility still follow the model.
class TQtPlainWidget : public QWidget, public TQtMirror {
public:
    // QWidget is the first base, so it is destroyed after the mirror part, which unregisters while
    // the widget base still exists.
    TQtPlainWidget(TQtBackend& backend, TControl& control, QWidget* parent)
        : QWidget(parent), TQtMirror(backend, control) {
        setFocusPolicy(Qt::NoFocus);
    }
    QWidget& Widget() override { return *this; }
};

}  // namespace

TQtMirror& CreateMirror(TQtBackend& backend, TControl& control, QWidget& parent) {
    // The first match wins: a test for a base class must stay below the tests for its derived
    // classes, or it would take their controls.
    if (auto* edit = dynamic_cast<TMaskEdit*>(&control)) return *new TQtMaskEditWidget(backend, *edit, &parent);
    if (auto* grid = dynamic_cast<TDBGrid*>(&control)) return *new TQtGridWidget(backend, *grid, &parent);
    if (auto* box = dynamic_cast<TScrollBox*>(&control)) return *new TQtScrollBoxWidget(backend, *box, &parent);
    if (auto* label = dynamic_cast<TLabel*>(&control)) return *new TQtLabelWidget(backend, *label, &parent);
    if (auto* button = dynamic_cast<TSpeedButton*>(&control))
        return *new TQtSpeedButtonWidget(backend, *button, &parent);
    if (auto* container = dynamic_cast<TWinControl*>(&control))
        return *new TQtContainerWidget(backend, *container, &parent);
    // The parent widget owns the new one and deletes it; callers must not.
    return *new TQtPlainWidget(backend, control, &parent);
}
