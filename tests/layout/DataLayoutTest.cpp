// The data classes as a screen's layout declares them, read by the layout
// reader: names, nesting, properties, references and handlers.
#include <gtest/gtest.h>

#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"
#include "data/TDataPacketWriter.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"
#include "layout/TLayoutReader.h"

namespace {

// Four fields nest in the data set, and the source refers to that set by name. Each field leaves
// some properties out, so the test can check defaults as well as declared values.
constexpr std::string_view kLayout = R"(object frmDados: TfrmDados
  object cdsFiltro: TClientDataSet
    object cdsFiltroCDEMPRESA: TStringField
      FieldName = 'CDEMPRESA'
      DisplayLabel = 'Código'
      Size = 2
      OnGetText = cdsFiltroCDEMPRESAGetText
    end
    object cdsFiltroDTFECHMANIF: TDateTimeField
      FieldName = 'DTFECHMANIF'
      Visible = False
    end
    object cdsFiltroIDSITUACAO: TStringField
      FieldName = 'IDSITUACAO'
      FixedChar = True
      Size = 1
    end
    object cdsFiltroVRNOTAFISC: TFloatField
      FieldName = 'VRNOTAFISC'
      DisplayWidth = 12
    end
  end
  object dtsFiltro: TDataSource
    DataSet = cdsFiltro
  end
end
)";

// Each pointer's name equals a component name in kLayout. The reader fills them through the class
// information, so they stay null until ReadFormLayouts has run.
class TfrmDados : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    // The angle brackets make it visible that the text went through this handler and not straight
    // from the field.
    void cdsFiltroCDEMPRESAGetText(TField* Sender, std::string& Text, bool) { Text = "<" + Sender->AsString() + ">"; }

    TClientDataSet* cdsFiltro = nullptr;
    TStringField* cdsFiltroCDEMPRESA = nullptr;
    TDateTimeField* cdsFiltroDTFECHMANIF = nullptr;
    TStringField* cdsFiltroIDSITUACAO = nullptr;
    TFloatField* cdsFiltroVRNOTAFISC = nullptr;
    TDataSource* dtsFiltro = nullptr;
};

const TClassInfo& TfrmDados::StaticClassInfo() {
    // Built once, on the first call. The handler is published under the same text that OnGetText
    // uses in the layout, and a different spelling on either side would leave the name unresolved.
    static const TClassInfo info = TClassInfoBuilder<TfrmDados>("TfrmDados", &TComponent::StaticClassInfo())
                                       .Handler("cdsFiltroCDEMPRESAGetText", &TfrmDados::cdsFiltroCDEMPRESAGetText)
                                       .Field("cdsFiltro", &TfrmDados::cdsFiltro)
                                       .Field("cdsFiltroCDEMPRESA", &TfrmDados::cdsFiltroCDEMPRESA)
                                       .Field("cdsFiltroDTFECHMANIF", &TfrmDados::cdsFiltroDTFECHMANIF)
                                       .Field("cdsFiltroIDSITUACAO", &TfrmDados::cdsFiltroIDSITUACAO)
                                       .Field("cdsFiltroVRNOTAFISC", &TfrmDados::cdsFiltroVRNOTAFISC)
                                       .Field("dtsFiltro", &TfrmDados::dtsFiltro)
                                       .Layout("TfrmDados.layout", kLayout)
                                       .Build();
    return info;
}

}  // namespace

TEST(DataLayout, DeclaresDataSetsFieldsAndSources) {
    TfrmDados form(nullptr);
    ReadFormLayouts(form);
    ASSERT_NE(form.cdsFiltro, nullptr);
    ASSERT_EQ(form.cdsFiltro->FieldCount(), 4);
    EXPECT_EQ(form.cdsFiltro->Fields(0), form.cdsFiltroCDEMPRESA);
    EXPECT_EQ(form.cdsFiltroCDEMPRESA->DisplayLabel(), "Código");
    EXPECT_EQ(form.cdsFiltroCDEMPRESA->Size(), 2);
    // No DisplayWidth is declared for this field, so the 2 follows from its Size. VRNOTAFISC below
    // declares 12 and gets that.
    EXPECT_EQ(form.cdsFiltroCDEMPRESA->DisplayWidth(), 2);
    EXPECT_FALSE(form.cdsFiltroDTFECHMANIF->Visible());
    // Without a DisplayLabel the label falls back to the FieldName.
    EXPECT_EQ(form.cdsFiltroDTFECHMANIF->DisplayLabel(), "DTFECHMANIF");
    EXPECT_TRUE(form.cdsFiltroIDSITUACAO->FixedChar());
    EXPECT_EQ(form.cdsFiltroVRNOTAFISC->DisplayWidth(), 12);
    EXPECT_EQ(form.dtsFiltro->DataSet(), form.cdsFiltro);

    // The columns repeat the names, kinds and sizes of the declared fields, including the
    // fixed-width flag of IDSITUACAO, so the packet fits the fields the layout made.
    TDataPacketWriter w({{"CDEMPRESA", TFieldKind::String, 2},
                         {"DTFECHMANIF", TFieldKind::DateTime},
                         {"IDSITUACAO", TFieldKind::String, 1, true},
                         {"VRNOTAFISC", TFieldKind::Float}});
    w.AppendRow();
    // Column 0 is CDEMPRESA. Its stored "07" becomes "<07>" in DisplayText because the layout
    // attached the handler.
    w.SetString(0, "07");
    form.cdsFiltro->SetData(w.Finish());
    EXPECT_EQ(form.cdsFiltroCDEMPRESA->DisplayText(), "<07>");
}

TEST(DataLayout, RefusesAFieldOutsideADataSet) {
    TClassInfo info = TfrmDados::StaticClassInfo();
    info.Layout = R"(object frmDados: TfrmDados
  object cdsFiltroCDEMPRESA: TStringField
    FieldName = 'CDEMPRESA'
  end
end
)";
    class TProbe : public TfrmDados {
    public:
        explicit TProbe(const TClassInfo& info) : TfrmDados(nullptr), info_(info) {}
        const TClassInfo& ClassInfo() const override { return info_; }
        const TClassInfo& info_;
    } form(info);
    try {
        ReadFormLayouts(form);
        FAIL() << "accepted";
    } catch (const ELayoutError& e) {
        EXPECT_EQ(e.Line(), 2);
        EXPECT_NE(e.Message().find("deve estar dentro de um TClientDataSet"), std::string::npos) << e.Message();
    }
}
