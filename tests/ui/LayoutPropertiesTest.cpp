/*
 * Builds forms from layout text and checks that controls, properties and events come out as the
 * text says. A form's class information ties the names used in a layout to member pointers and
 * handlers. Creating the form reads the layout, fills those pointers and runs the create handler,
 * after which the test compares the getters and fires the events by hand. A second form takes its
 * layout at run time, so that single bad values can be fed to the reader and the reported layout,
 * line and message checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"
#include "dataset/TDataSource.h"
#include "layout/TLayoutReader.h"
#include "ui/TApplication.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"
#include "ui/TGroupBox.h"
#include "ui/TLabel.h"
#include "ui/TMaskEdit.h"
#include "ui/TPanel.h"
#include "ui/TScrollBox.h"
#include "ui/TSpeedButton.h"

namespace {

// A form that sets, through its layout, the properties the screens use.
class TLaidOutForm : public TForm {
    // Declares StaticClassInfo, which is defined below the layout text.
    PM_DECLARE_CLASSINFO
public:
    using TForm::TForm;
    // Like three of the other handlers, this one logs its name in calls, so the test can see which
    // events ran and in what order.
    void FormCreate(TObject*) { calls.push_back("FormCreate"); }
    // Changes the action and logs nothing; the test recognises the call by the changed value.
    void FormClose(TObject*, TCloseAction& action) { action = caNone; }
    void FormKeyDown(TObject*, std::uint16_t&, TShiftState) {}
    void medCodigoChange(TObject*) { calls.push_back("medCodigoChange"); }
    void panFiltroExit(TObject*) { calls.push_back("panFiltroExit"); }
    void btpBuscaClick(TObject*) { calls.push_back("btpBuscaClick"); }

    // These pointers start null and are filled when the layout is read, matched by the names
    // registered in StaticClassInfo.
    TGroupBox* grbDados = nullptr;
    TPanel* panFiltro = nullptr;
    TLabel* lblCodigo = nullptr;
    TMaskEdit* medCodigo = nullptr;
    TSpeedButton* btpBusca = nullptr;
    TScrollBox* scbLista = nullptr;
    TDBGrid* dbgLista = nullptr;
    TDataSource* dtsLista = nullptr;
    std::vector<std::string> calls;
};

// Nesting sets the parents: panFiltro and dbgLista both lie in scbLista, which lies in grbDados.
// Some names are used before their object appears, such as medCodigo in ActiveControl and dtsLista
// in the grid's DataSource, so these references can be settled only once the later objects exist.
constexpr std::string_view kLayout = R"(object frmLaidOut: TLaidOutForm
  Left = 177
  Top = 141
  BorderStyle = bsSingle
  Caption = 'Pendências de Manifestação'
  ClientHeight = 485
  ClientWidth = 991
  Color = clBtnFace
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  KeyPreview = True
  Position = poDesigned
  ActiveControl = medCodigo
  OnCreate = FormCreate
  OnClose = FormClose
  OnKeyDown = FormKeyDown
  object grbDados: TGroupBox
    Width = 936
    Height = 485
    Caption = 'Dados'
    object scbLista: TScrollBox
      Align = alClient
      BorderStyle = bsNone
      object panFiltro: TPanel
        Align = alTop
        Height = 75
        BevelInner = bvLowered
        BevelOuter = bvNone
        TabOrder = 1
        OnExit = panFiltroExit
        object lblCodigo: TLabel
          Left = 16
          Caption = 'Empresa'
          Font.Style = [fsBold]
          Font.Color = clWindowText
          ParentFont = False
        end
        object medCodigo: TMaskEdit
          Left = 72
          EditMask = '99;0; '
          MaxLength = 2
          Color = clInfoBk
          TabOrder = 0
          OnChange = medCodigoChange
        end
        object btpBusca: TSpeedButton
          Hint = 'Pesquisar'
          ShowHint = True
          ParentShowHint = False
          NumGlyphs = 2
          Flat = True
          OnClick = btpBuscaClick
        end
      end
      object dbgLista: TDBGrid
        Align = alClient
        BorderStyle = bsNone
        Color = clInfoBk
        DataSource = dtsLista
        Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
        TabOrder = 0
        TitleFont.Name = 'MS Sans Serif'
        TitleFont.Height = -11
        TitleFont.Style = []
        Columns = <
          item
            FieldName = 'NRACESSONFE'
            Width = 310
          end
          item
            FieldName = 'VRNOTAFISC'
            Title.Caption = 'Valor'
          end>
      end
    end
  end
  object dtsLista: TDataSource
  end
end
)";

const TClassInfo& TLaidOutForm::StaticClassInfo() {
    // Built once, on the first call, and shared by later ones. The strings must match the names in
    // kLayout exactly, as they are what links the text to the members.
    static const TClassInfo info = TClassInfoBuilder<TLaidOutForm>("TLaidOutForm", &TForm::StaticClassInfo())
                                       .Handler("FormCreate", &TLaidOutForm::FormCreate)
                                       .Handler("FormClose", &TLaidOutForm::FormClose)
                                       .Handler("FormKeyDown", &TLaidOutForm::FormKeyDown)
                                       .Handler("medCodigoChange", &TLaidOutForm::medCodigoChange)
                                       .Handler("panFiltroExit", &TLaidOutForm::panFiltroExit)
                                       .Handler("btpBuscaClick", &TLaidOutForm::btpBuscaClick)
                                       .Field("grbDados", &TLaidOutForm::grbDados)
                                       .Field("panFiltro", &TLaidOutForm::panFiltro)
                                       .Field("lblCodigo", &TLaidOutForm::lblCodigo)
                                       .Field("medCodigo", &TLaidOutForm::medCodigo)
                                       .Field("btpBusca", &TLaidOutForm::btpBusca)
                                       .Field("scbLista", &TLaidOutForm::scbLista)
                                       .Field("dbgLista", &TLaidOutForm::dbgLista)
                                       .Field("dtsLista", &TLaidOutForm::dtsLista)
                                       .Layout("laidout.layout", kLayout)
                                       .Build();
    return info;
}

TEST(LayoutProperties, ALayoutSetsTheControlsTheScreensUse) {
    TLaidOutForm* form = nullptr;
    // Sets the pointer passed in. By the time it returns, the layout has been read and FormCreate
    // has run.
    Application->CreateForm(form);
    // Takes over the form, so it is deleted when the test ends, even if an assertion returns
    // early.
    std::unique_ptr<TLaidOutForm> owned(form);

    EXPECT_EQ(form->Caption(), "Pendências de Manifestação");
    EXPECT_EQ(form->ClientWidth(), 991);
    EXPECT_EQ(form->Left(), 177);
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->ActiveControl(), form->medCodigo);
    // Nothing but FormCreate may be logged yet, so loading the properties of medCodigo must not
    // have set off its OnChange.
    EXPECT_EQ(form->calls, (std::vector<std::string>{"FormCreate"}));

    EXPECT_EQ(form->lblCodigo->Parent(), form->panFiltro);
    EXPECT_TRUE(form->lblCodigo->Font().Style().Contains(fsBold));
    EXPECT_FALSE(form->lblCodigo->ParentFont());
    EXPECT_EQ(form->lblCodigo->Caption(), "Empresa");
    EXPECT_EQ(form->medCodigo->MaxLength(), 2);
    EXPECT_EQ(form->medCodigo->Color(), clInfoBk);
    // The layout gives this control no font, so it still follows its parent, unlike lblCodigo,
    // which turns ParentFont off.
    EXPECT_TRUE(form->medCodigo->ParentFont());
    EXPECT_TRUE(form->btpBusca->ShowHint());
    EXPECT_EQ(form->btpBusca->NumGlyphs(), 2);
    EXPECT_EQ(form->panFiltro->BevelInner(), bvLowered);

    // Tab orders set while the siblings were still being created.
    EXPECT_EQ(form->dbgLista->TabOrder(), 0);
    // panFiltro asks for place 1 while it is still alone in scbLista, and dbgLista asks for 0
    // later. Both must end up where the layout put them.
    EXPECT_EQ(form->panFiltro->TabOrder(), 1);
    // The panel is aligned to the top with a height of 75, and the grid fills what is left below
    // it.
    EXPECT_EQ(form->dbgLista->Top(), 75);
    EXPECT_EQ(form->dbgLista->Width(), 932);
    // That makes 393: the group box's height of 485, less 15 and 2, less the panel's 75.
    EXPECT_EQ(form->dbgLista->Height(), 485 - 15 - 2 - 75);

    EXPECT_EQ(form->dbgLista->DataSource(), form->dtsLista);
    EXPECT_TRUE(form->dbgLista->Options().Contains(dgRowSelect));
    // The layout does not mention ReadOnly; its Options simply leave out dgEditing, and the grid
    // is expected to be read-only.
    EXPECT_FALSE(form->dbgLista->Options().Contains(dgEditing));
    EXPECT_TRUE(form->dbgLista->ReadOnly());
    ASSERT_EQ(form->dbgLista->Columns().Count(), 2);
    EXPECT_EQ(form->dbgLista->Columns()[0].FieldName(), "NRACESSONFE");
    EXPECT_EQ(form->dbgLista->Columns()[0].Width(), 310);
    // The second column has no Width in the layout, and the grid must be able to tell that from a
    // width that was given.
    EXPECT_FALSE(form->dbgLista->Columns()[1].HasExplicitWidth());
    EXPECT_EQ(form->dbgLista->Columns()[1].Title(), "Valor");

    // Events were bound to the form's handlers.
    form->medCodigo->SetText("1");
    form->btpBusca->Click();
    // A named variable is needed because the handler takes the key by reference and could change
    // it.
    std::uint16_t key = 'A';
    form->OnKeyDown(form, key, {});
    // Starts as caHide, so that finding caNone afterwards proves that FormClose was reached.
    TCloseAction action = caHide;
    form->OnClose(form, action);
    EXPECT_EQ(action, caNone);
    // SetText and Click add one entry each. panFiltroExit is missing because nothing here leaves
    // the panel.
    EXPECT_EQ(form->calls, (std::vector<std::string>{"FormCreate", "medCodigoChange", "btpBuscaClick"}));
}

// A form whose class information, layout included, is made at run time.
class TProbeForm : public TForm {
public:
    // Building the form does not read the layout; the test does that with ReadFormLayouts, so the
    // error arises inside its try block.
    explicit TProbeForm(std::string_view layout)
        : TForm(nullptr),
          info_(TClassInfoBuilder<TProbeForm>("TProbeForm", &TForm::StaticClassInfo())
                    .Field("medX", &TProbeForm::medX)
                    .Layout("probe.layout", layout)
                    .Build()) {}
    // Returns the object's own information and not a static one, so two probe forms can have
    // different layouts.
    const TClassInfo& ClassInfo() const override { return info_; }
    // The probe layouts name their one control medX, and this is the member registered for it.
    TMaskEdit* medX = nullptr;

private:
    TClassInfo info_;
};

// Layout values that the controls refuse name the layout and the line.
TEST(LayoutProperties, RefusedValuesNameTheLayoutAndLine) {
    // Expected is a fragment of the message, not the whole of it.
    struct TCase {
        const char* Property;
        const char* Expected;
    };
    const std::vector<TCase> cases{
        {"BorderStyle = bsDialog", "bsNone or bsSingle"},
        {"Color = clNoSuchColour", "unknown colour"},
        {"EditMask = '99\\'", "ends in"},
        {"MaxLength = -1", "negative"},
        {"Align = alMiddle", "alMiddle"},
        {"Font.Style = [fsHeavy]", "fsHeavy"},
        {"OnChange = 'texto'", "handler name"},
    };
    for (const TCase& c : cases) {
        std::string text =
            std::string("object frm: TProbeForm\n  object medX: TMaskEdit\n    ") + c.Property + "\n  end\nend\n";
        // A new form for each case, so what a failed reading leaves behind cannot affect the next.
        // The text is declared before the form and therefore outlives it.
        TProbeForm form(text);
        try {
            ReadFormLayouts(form);
            // Reached when no error is thrown. It marks the test as failed but lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted " << c.Property;
        } catch (const ELayoutError& e) {
            EXPECT_EQ(e.Layout(), "probe.layout");
            EXPECT_EQ(e.Line(), 3) << c.Property;
            EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
