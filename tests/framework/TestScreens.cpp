#include "TestScreens.h"

#include "component/TClassInfoBuilder.h"

extern const std::string_view TfrmTesteLayout;
extern const std::string_view TfrmSemTeclasLayout;

// The base handler runs only because it is called here. It writes the screen's name into
// lblCodTela.
void TfrmTeste::FormCreate(TObject* Sender) {
    TfrmRotiGeral::FormCreate(Sender);
    ++createCount;
}

// Empty, yet registered under the base handler's name, so it takes its place and the key does
// nothing.
void TfrmSemTeclas::FormKeyDown(TObject*, std::uint16_t&, TShiftState) {}

void TfrmSemTeclas::FormKeyPress(TObject*, char32_t&) {}

const TClassInfo& TfrmTeste::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TfrmTeste> b("TfrmTeste", &TfrmRotiGeral::StaticClassInfo());
        b.Field("medA", &TfrmTeste::medA);
        b.Field("medB", &TfrmTeste::medB);
        b.Handler("FormCreate", &TfrmTeste::FormCreate);
        b.Layout("TfrmTeste.layout", TfrmTesteLayout);
        return b.Build();
    }();
    return info;
}

const TClassInfo& TfrmSemTeclas::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TfrmSemTeclas> b("TfrmSemTeclas", &TfrmTeste::StaticClassInfo());
        b.Handler("FormKeyDown", &TfrmSemTeclas::FormKeyDown);
        b.Handler("FormKeyPress", &TfrmSemTeclas::FormKeyPress);
        b.Layout("TfrmSemTeclas.layout", TfrmSemTeclasLayout);
        return b.Build();
    }();
    return info;
}
