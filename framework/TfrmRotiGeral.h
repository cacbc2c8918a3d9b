#pragma once
// The base screen of the routines: a form with the screen-code label, the
// group box that holds the screen's content, the button column with its
// confirm button, and the message table. Its own layout
// (TfrmRotiGeral.layout) creates them and attaches the form's creation,
// closing, key-down and key-press to FormCreate, FormClose, FormKeyDown and
// FormKeyPress. A derived screen's handlers of the same names take their
// place and call these explicitly where the base's work is wanted.
//
// Screen-level keys (KeyPreview is on): Escape closes the screen; Enter
// moves the focus to the next control, as Tab does.
#include <cstdint>

#include "TButtonFlat.h"
#include "TMessages.h"
#include "ui/Events.h"
#include "ui/TForm.h"
#include "ui/TGroupBox.h"
#include "ui/TLabel.h"
#include "ui/TPanel.h"

class TfrmRotiGeral : public TForm {
    PM_DECLARE_CLASSINFO
public:
    explicit TfrmRotiGeral(TComponent* owner);

    // Published components, filled by the layout.
    TLabel* lblCodTela = nullptr;
    TGroupBox* grbDadosRel = nullptr;
    TPanel* panMenu = nullptr;
    TPanel* panBotoes = nullptr;
    TButtonFlat* sbtConfirma = nullptr;
    TMessages* msgPadrao = nullptr;

    // Published handlers.
    // The screen-code label names the screen: when the layout gave it no
    // caption, it shows the form's name.
    void FormCreate(TObject* Sender);
    // Closing hides the screen and keeps it: it is shown again later.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Escape (without modifiers) closes the screen; the key is used.
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    // Enter moves the focus to the next control of the tab order; the key
    // is used.
    void FormKeyPress(TObject* Sender, char32_t& Key);
};
