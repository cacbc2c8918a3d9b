/*
 * Gives a form its default answers to creation, closing, Escape and Enter, and publishes its
 * members and handlers in the class info. The layout binds by the strings given to Field and
 * Handler, so a renamed member needs its string and the layout changed with it.
 */
#include "TfrmRotiGeral.h"

#include "component/TClassInfoBuilder.h"
#include "ui/KeyCodes.h"

extern const std::string_view TfrmRotiGeralLayout;

TfrmRotiGeral::TfrmRotiGeral(TComponent* owner) : TForm(owner) {}

void TfrmRotiGeral::FormCreate(TObject* /*Sender*/) {
    if (lblCodTela->Caption().empty()) lblCodTela->SetCaption(Name());
}

void TfrmRotiGeral::FormClose(TObject* /*Sender*/, TCloseAction& Action) { Action = caHide; }

void TfrmRotiGeral::FormKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
    // With a modifier held, as in Shift+Escape, the key passes on unchanged.
    if (Key != VK_ESCAPE || !Shift.Empty()) return;
    // Key is a reference: zero tells the caller that the key was used.
    Key = 0;
    Close();
}

void TfrmRotiGeral::FormKeyPress(TObject* /*Sender*/, char32_t& Key) {
    if (Key != U'\r') return;
    Key = 0;
    FocusManager().SelectNext(true);
}

const TClassInfo& TfrmRotiGeral::StaticClassInfo() {
    // Built once, on the first call, which the registration below makes during static
    // initialization.
    static const TClassInfo info = [] {
        TClassInfoBuilder<TfrmRotiGeral> b("TfrmRotiGeral", &TForm::StaticClassInfo());
        b.Creatable();
        b.Field("lblCodTela", &TfrmRotiGeral::lblCodTela);
        b.Field("grbDadosRel", &TfrmRotiGeral::grbDadosRel);
        b.Field("panMenu", &TfrmRotiGeral::panMenu);
        b.Field("panBotoes", &TfrmRotiGeral::panBotoes);
        b.Field("sbtConfirma", &TfrmRotiGeral::sbtConfirma);
        b.Field("msgPadrao", &TfrmRotiGeral::msgPadrao);
        b.Handler("FormCreate", &TfrmRotiGeral::FormCreate);
        b.Handler("FormClose", &TfrmRotiGeral::FormClose);
        b.Handler("FormKeyDown", &TfrmRotiGeral::FormKeyDown);
        b.Handler("FormKeyPress", &TfrmRotiGeral::FormKeyPress);
        b.Layout("TfrmRotiGeral.layout", TfrmRotiGeralLayout);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TfrmRotiGeral::StaticClassInfo());
