#pragma once
// Small screens derived from the base screen, as a real screen derives.
#include "framework/TfrmRotiGeral.h"
#include "ui/TMaskEdit.h"

// Two boxes in the content area; its FormCreate takes the base's place and
// calls it, as screens do.
class TfrmTeste : public TfrmRotiGeral {
    PM_DECLARE_CLASSINFO
public:
    using TfrmRotiGeral::TfrmRotiGeral;

    TMaskEdit* medA = nullptr;
    TMaskEdit* medB = nullptr;
    int createCount = 0;

    void FormCreate(TObject* Sender);
};

// Turns the base's screen-level keys off, as a screen may.
class TfrmSemTeclas : public TfrmTeste {
    PM_DECLARE_CLASSINFO
public:
    using TfrmTeste::TfrmTeste;

    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char32_t& Key);
};
