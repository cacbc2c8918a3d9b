// The screen as its layout builds it: window, nesting, sizes, boxes, grid,
// search buttons, tables and the message table.
#include <gtest/gtest.h>

#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TField.h"
#include "dataset/TStringField.h"
#include "framework/TBtnPesquisa.h"
#include "framework/TMessages.h"
#include "framework/TNetConnection.h"
#include "protocol/RdmPendenciasContract.h"
#include "ui/TDBGrid.h"
#include "ui/TLabel.h"
#include "ui/TMaskEdit.h"
#include "ui/TPanel.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one loads the package, opens the screen
// and closes everything again through the harness. The tests only read properties and compare them
// with literals or with other components of the same screen.
class ScreenLayout : public ::testing::Test {
protected:
    // A creation the server turns away leaves the screen built and hidden.
    void SetUp() override {
        // The answer has to be scripted before IniProc, because the screen asks the server while
        // it opens and the recording object answers an unscripted method with an error reply.
        host.Server().Answer("getAbreTela", false);
        host.IniProc();
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // host.Form() without checking it again.
        ASSERT_NE(host.Form(), nullptr);
    }

    // Find throws when the name is missing or the component is not a T, so the reference is valid
    // whenever the call returns. The check is a dynamic_cast, so a base class such as TControl
    // does where a test needs only position, size or parent.
    template <class T>
    T& Get(const std::string& name) {
        return host.Find<T>(name);
    }

    // Constructed before SetUp and destroyed after the test, so references taken with Get stay
    // good for the whole test body.
    TModuleHarness host;
};

TEST_F(ScreenLayout, TheWindow) {
    TForm& form = *host.Form();
    EXPECT_EQ(form.Caption(), "Pendências de Manifestação");
    EXPECT_EQ(form.ClientWidth(), 991);
    EXPECT_EQ(form.ClientHeight(), 485);
    EXPECT_EQ(form.BorderStyle(), bsSingle);
    // The stored position stays, but the placement rule is the base screen's.
    EXPECT_EQ(form.Position(), poScreenCenter);
    EXPECT_EQ(form.Left(), 177);
    EXPECT_EQ(form.Top(), 141);
    EXPECT_EQ(Get<TLabel>("lblCodTela").Caption(), "XNR47300");
    EXPECT_EQ(Get<TLabel>("lblCodTela").Width(), 51);
    EXPECT_EQ(Get<TControl>("grbDadosRel").Width(), 936);
    EXPECT_EQ(Get<TControl>("grbDadosRel").Height(), 485);
    // panMenu starts at 936, the width of grbDadosRel, which leaves 991 - 936 = 55 pixels of the
    // window to its right.
    EXPECT_EQ(Get<TControl>("panMenu").Left(), 936);
    EXPECT_EQ(Get<TControl>("panMenu").Height(), 485);
}

// The grid's size follows from the chain of parents around it, so the parents are checked first.
// When the size is wrong, a failed parent check above it tells a moved control from a changed
// measure.
TEST_F(ScreenLayout, NestingAndAlignmentGiveTheGridItsSize) {
    struct TNesting {
        const char* Control;
        const char* Parent;
    };
    for (TNesting n : {TNesting{"panFundo", "grbDadosRel"},
                       {"panPendencias", "panFundo"},
                       {"scbPendencias", "panPendencias"},
                       {"panFiltro", "scbPendencias"},
                       {"dbgPendencias", "scbPendencias"},
                       {"panEmpresa", "panFiltro"},
                       {"panIE", "panFiltro"},
                       {"medCdEmpresa", "panEmpresa"},
                       {"btpEmpresa", "panEmpresa"},
                       {"medNmEmpresa", "panEmpresa"},
                       {"lblEmpresa", "panEmpresa"},
                       {"medIE", "panIE"},
                       {"btpIE", "panIE"},
                       {"lblIE", "panIE"},
                       {"sbtConfirma", "panBotoes"},
                       {"panBotoes", "panMenu"}}) {
        // The assertion ends the test on a missing parent, because the next line dereferences it.
        ASSERT_NE(Get<TControl>(n.Control).Parent(), nullptr) << n.Control;
        EXPECT_EQ(Get<TControl>(n.Control).Parent()->Name(), n.Parent) << n.Control;
    }
    EXPECT_EQ(Get<TPanel>("panFundo").BevelInner(), bvLowered);
    EXPECT_EQ(Get<TPanel>("panPendencias").BevelInner(), bvLowered);
    // The two rows of 37 take 74 of these 75 pixels.
    EXPECT_EQ(Get<TControl>("panFiltro").Height(), 75);
    EXPECT_EQ(Get<TControl>("panEmpresa").Height(), 37);
    EXPECT_EQ(Get<TControl>("panIE").Height(), 37);
    // The company row first, the IE row right below it.
    EXPECT_EQ(Get<TControl>("panIE").Top(), Get<TControl>("panEmpresa").Top() + 37);
    EXPECT_EQ(Get<TControl>("panFiltro").Top(), 0);
    // The grid and panFiltro share the parent scbPendencias. The filter starts at 0 and is 75
    // high, so the grid has to start at 75.
    EXPECT_EQ(Get<TControl>("dbgPendencias").Top(), 75) << "the grid fills the rest below the filter";
    TDBGrid& grid = Get<TDBGrid>("dbgPendencias");
    // The grid is 936 - 924 = 12 pixels narrower than grbDadosRel. In height, 75 for the filter
    // and 385 for the grid make 460 of its 485, so the containers in between take 25.
    EXPECT_EQ(grid.Width(), 924);
    EXPECT_EQ(grid.Height(), 385);
}

TEST_F(ScreenLayout, TheGridCannotBeEditedAndSelectsWholeRows) {
    TDBGrid& grid = Get<TDBGrid>("dbgPendencias");
    const TDBGridOptions options = grid.Options();
    // The options are tested one at a time so that a failure names the option. One that stands in
    // neither list is not checked, so a new option needs an entry in one of them.
    for (TDBGridOption set :
         {dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit})
        EXPECT_TRUE(options.Contains(set)) << EnumName(set);
    for (TDBGridOption unset : {dgEditing, dgIndicator, dgAlwaysShowEditor, dgMultiSelect})
        EXPECT_FALSE(options.Contains(unset)) << EnumName(unset);
    EXPECT_TRUE(grid.ReadOnly());
    EXPECT_EQ(grid.BorderStyle(), bsNone);
    EXPECT_EQ(grid.Color(), clInfoBk);
    // Compares addresses, so the grid must hang on this very component of the screen and not on
    // another data source such as dtsFiltro.
    EXPECT_EQ(grid.DataSource(), &Get<TDataSource>("dtsPendencias"));
    EXPECT_EQ(grid.TitleFont().Name(), "MS Sans Serif");
    // A negative font height is the character height without the internal leading. At 96 dots per
    // inch, 11 pixels are 11 * 72 / 96 = 8.25, the usual 8 point size.
    EXPECT_EQ(grid.TitleFont().Height(), -11);
    EXPECT_TRUE(grid.TitleFont().Style().Empty());
    EXPECT_EQ(grid.TitleFont().Color(), clWindowText);
}

TEST_F(ScreenLayout, TheBoxes) {
    // Holds position and size as left, top, width and height. TabOrder counts within the parent
    // panel, which is why medCdEmpresa and medIE can both have 0.
    struct TBox {
        const char* Name;
        int Left, Top, Width, Height;
        TColor Color;
        int TabOrder;
    };
    for (TBox b : {TBox{"medCdEmpresa", 72, 8, 25, 21, clInfoBk, 0},
                   {"medNmEmpresa", 127, 8, 273, 21, clBtnFace, 1},
                   {"medIE", 107, 8, 121, 21, clInfoBk, 0}}) {
        TMaskEdit& box = Get<TMaskEdit>(b.Name);
        SCOPED_TRACE(b.Name);
        // TRect wants the right and bottom edges, so width and height are added to the corner. For
        // medCdEmpresa that is 72 + 25 = 97 and 8 + 21 = 29, giving {72, 8, 97, 29}.
        EXPECT_EQ(box.BoundsRect(), (TRect{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height}));
        EXPECT_EQ(box.Color(), b.Color);
        EXPECT_EQ(box.TabOrder(), b.TabOrder);
    }
    // A mask has three parts separated by semicolons: the pattern, whether literals are kept in
    // the text, and the character shown for a blank. The pattern 99 takes up to two digits, which
    // agrees with the MaxLength of 2 below and with the size 2 of the CDEMPRESA field.
    EXPECT_EQ(Get<TMaskEdit>("medCdEmpresa").EditMask(), "99;0; ");
    EXPECT_EQ(Get<TMaskEdit>("medCdEmpresa").MaxLength(), 2);
    EXPECT_EQ(Get<TMaskEdit>("medIE").EditMask(), "");
    EXPECT_EQ(Get<TMaskEdit>("medIE").MaxLength(), 0);
    EXPECT_EQ(Get<TMaskEdit>("medNmEmpresa").EditMask(), "");
    EXPECT_EQ(Get<TControl>("panFiltro").Parent()->Name(), "scbPendencias");
    // Tab order is counted among the children of one parent. In scbPendencias the grid comes
    // before the filter although it lies below it; in panFiltro the company row comes before the
    // IE row.
    EXPECT_EQ(Get<TWinControl>("dbgPendencias").TabOrder(), 0);
    EXPECT_EQ(Get<TWinControl>("panFiltro").TabOrder(), 1);
    EXPECT_EQ(Get<TWinControl>("panEmpresa").TabOrder(), 0);
    EXPECT_EQ(Get<TWinControl>("panIE").TabOrder(), 1);
}

TEST_F(ScreenLayout, TheLabelsUseTheirOwnBoldFont) {
    for (const char* name : {"lblEmpresa", "lblIE"}) {
        TLabel& label = Get<TLabel>(name);
        SCOPED_TRACE(name);
        // With ParentFont on, a label takes over its parent's font, so the values below would
        // depend on the panel instead of on the label itself.
        EXPECT_FALSE(label.ParentFont());
        EXPECT_EQ(label.Font().Name(), "MS Sans Serif");
        EXPECT_EQ(label.Font().Height(), -11);
        // Compares the whole set, so an added italic or underline fails as well as a missing bold.
        EXPECT_EQ(label.Font().Style(), TFontStyles{fsBold});
        EXPECT_EQ(label.Font().Color(), clWindowText);
    }
    EXPECT_EQ(Get<TLabel>("lblEmpresa").Caption(), "Empresa");
    EXPECT_EQ(Get<TLabel>("lblIE").Caption(), "Insc. Estadual");
    // The label ends at 16 + 82 = 98, before medIE starts at 107. The company label ends at 16 +
    // 49 = 65, before medCdEmpresa at 72.
    EXPECT_EQ(Get<TLabel>("lblIE").BoundsRect(), (TRect{16, 11, 16 + 82, 11 + 13}));
    EXPECT_EQ(Get<TLabel>("lblEmpresa").BoundsRect(), (TRect{16, 12, 16 + 49, 12 + 13}));
}

// Both buttons search the same data source, dtsFiltro, and differ in the field they take the code
// from and the box they belong to. The names in FieldCodigo have to match fields of cdsFiltro,
// which TheTablesAndTheirFields checks.
TEST_F(ScreenLayout, TheSearchButtons) {
    struct TButton {
        const char* Name;
        const char* Associate;
        const char* Title;
        const char* FieldCodigo;
        const char* EmptyError;
        int Left;
    };
    for (TButton b :
         {TButton{"btpEmpresa", "medCdEmpresa", "Empresa", "CDEMPRESA", "Não existe empresa com pendências.", 101},
          TButton{"btpIE", "medIE", "Inscrição Estadual", "CDINSCESTA", "Não existe Inscrição Estadual com pendência",
                  232}}) {
        TBtnPesquisa& button = Get<TBtnPesquisa>(b.Name);
        SCOPED_TRACE(b.Name);
        // An address comparison again: the button must be tied to the box on this screen, not
        // merely to one with equal properties.
        EXPECT_EQ(button.Associate(), &Get<TMaskEdit>(b.Associate));
        EXPECT_EQ(button.Title(), b.Title);
        EXPECT_EQ(button.DataSource(), &Get<TDataSource>("dtsFiltro"));
        EXPECT_EQ(button.FieldCodigo(), b.FieldCodigo);
        EXPECT_EQ(button.EmptyError(), b.EmptyError);
        EXPECT_EQ(button.Hint(), "Pesquisar");
        // While ParentShowHint is on, ShowHint follows the parent. It has to be off for the
        // button's own setting to hold.
        EXPECT_FALSE(button.ParentShowHint());
        EXPECT_TRUE(button.ShowHint());
        // The bitmap carries two pictures side by side, so its 32 pixels of width give 16 by 16
        // for each.
        EXPECT_EQ(button.NumGlyphs(), 2);
        EXPECT_EQ(button.Glyph().Width(), 32);
        EXPECT_EQ(button.Glyph().Height(), 16);
        EXPECT_EQ(button.Glyph().TransparentColor(), 0x808000u) << "olive is drawn transparent";
        // btpEmpresa covers 101 to 122, between medCdEmpresa, which ends at 97, and medNmEmpresa,
        // which starts at 127. btpIE starts at 232, just after medIE ends at 107 + 121 = 228.
        EXPECT_EQ(button.BoundsRect(), (TRect{b.Left, 8, b.Left + 21, 8 + 21}));
        // Checks only that both handlers are assigned; neither is called here.
        EXPECT_TRUE(button.OnBeforePesq && button.OnAfterPesq);
    }
}

TEST_F(ScreenLayout, TheConnection) {
    TNetConnection& connection = Get<TNetConnection>("netPendencias");
    // The recording server object gives its name and GUID from the same two constants, so client
    // and server agree on which object is called.
    EXPECT_EQ(connection.ServerName(), protocol::kRdmPendenciasName);
    EXPECT_EQ(connection.ServerGUID(), protocol::kRdmPendenciasGuid);
    EXPECT_FALSE(connection.ThrowException());
    // Its before-connect handler took host and port from the session.
    EXPECT_EQ(connection.Host(), "127.0.0.1");
    // The harness passes the port its server listens on to the session, so the expected value is
    // read from there rather than written as a number.
    EXPECT_EQ(connection.Port(), host.Port());
}

TEST_F(ScreenLayout, TheTablesAndTheirFields) {
    struct TExpectedField {
        const char* Name;
        TFieldKind Kind;
        int Size;
        const char* Label;
        bool Visible;
    };
    // Checks the fields by position, so their order counts as much as their names. The count comes
    // first because it keeps Fields(i++) within range. A failed ASSERT leaves only this lambda,
    // and the next table is still checked.
    auto check = [&](const char* tableName, std::initializer_list<TExpectedField> fields) {
        TClientDataSet& table = Get<TClientDataSet>(tableName);
        ASSERT_EQ(table.FieldCount(), static_cast<int>(fields.size())) << tableName;
        int i = 0;
        for (const TExpectedField& expected : fields) {
            TField& field = *table.Fields(i++);
            SCOPED_TRACE(expected.Name);
            EXPECT_EQ(field.FieldName(), expected.Name);
            // The field component is named after its table and column, as in
            // cdsPendenciasIDSITUACAO. The lookups with Get further down rely on this.
            EXPECT_EQ(field.Name(), std::string(tableName) + expected.Name);
            EXPECT_EQ(field.DataType(), expected.Kind);
            EXPECT_EQ(field.DisplayLabel(), expected.Label);
            EXPECT_EQ(field.Visible(), expected.Visible);
            // Only string fields have their size compared. The 0 given for the date and number
            // fields just fills the column.
            if (auto* text = dynamic_cast<TStringField*>(&field)) {
                EXPECT_EQ(text->Size(), expected.Size);
            }
        }
    };
    using K = TFieldKind;
    check("cdsPendencias", {{"NRACESSONFE", K::String, 50, "Chave de Acesso", true},
                            {"NMRAZSOCEMIT", K::String, 250, "Razão Social", true},
                            {"DTEMISSAO", K::DateTime, 0, "Emissão", true},
                            {"IDSTATUSMANIF", K::String, 1, "Sit. Manifestação", true},
                            {"IDSITUACAO", K::String, 1, "Observação", true},
                            {"VRNOTAFISC", K::Float, 0, "Valor", true},
                            {"CDEMPRESA", K::String, 2, "CDEMPRESA", false},
                            {"NMEMPRESA", K::String, 40, "NMEMPRESA", false}});
    check("cdsFiltro", {{"DTFECHMANIF", K::DateTime, 0, "DTFECHMANIF", false},
                        {"CDEMPRESA", K::String, 2, "Código", true},
                        {"NMEMPRESA", K::String, 40, "Nome", true},
                        {"CDINSCESTA", K::String, 16, "Inscrição Estadual", true}});
    // The two status columns are both strings of size 1 and differ only in this flag, which the
    // table above does not cover.
    EXPECT_TRUE(Get<TStringField>("cdsPendenciasIDSITUACAO").FixedChar());
    EXPECT_FALSE(Get<TStringField>("cdsPendenciasIDSTATUSMANIF").FixedChar());
    EXPECT_EQ(Get<TDataSource>("dtsPendencias").DataSet(), &Get<TClientDataSet>("cdsPendencias"));
    EXPECT_EQ(Get<TDataSource>("dtsFiltro").DataSet(), &Get<TClientDataSet>("cdsFiltro"));
}

// Each row is a key, a bar and the text. The whole list is compared at once, so a missing, added,
// moved or respelled row fails. SITU_6 stands at the end, apart from SITU_0 to SITU_5. Some of
// these texts are also written in ScreenTexts and have to change together with this list.
TEST_F(ScreenLayout, TheMessageTableHoldsItsTwentyOneRowsInOrder) {
    EXPECT_EQ(Get<TMessages>("msgPadrao").Messages(),
              (std::vector<std::string>{
                  "CONCLUIR_MANIFESTACAO|Deseja concluir o processo de manifestação de todas as notas "
                  "indicadas? Ao confirmar esta operação, o fechamento das manifestações serão "
                  "concluídas, ainda que com pendências.",
                  "SITU_0|Nota fiscal marcada como Ciência da Operação.",
                  "SITU_1|Nota fiscal com erro na manifestação.",
                  "SITU_2|Nota fiscal emitida e inexistente no sistema.",
                  "SITU_3|Nota fiscal manifestada inexistente no sistema.",
                  "SITU_4|Nota fiscal cancelada ou com uso denegado lançada no sistema.",
                  "SITU_5|Nota fiscal cancelada ou com uso denegado manifestasda como confirmação da "
                  "operação.",
                  "MANI_0|Sem Manifestação",
                  "MANI_1|Confirmada",
                  "MANI_2|Desconhecida",
                  "MANI_3|Op. não Realizada",
                  "MANI_4|Ciência da Emissão",
                  "MANI_5|Com Erro",
                  "EMPR_NCAD|Empresa não cadastrado.",
                  "EMPR_DEV|Empresa deve ser informada.",
                  "IE_NCAD|Inscrição Estadual não cadastrada.",
                  "IE_DEV|Inscrição Estadual deve ser informada.",
                  "BUSCANDO_NOTAS|Buscando notas pendentes de conclusão.",
                  "ABERTURA_TELA|ATENÇÃO! Hoje é o dia de fechamento de manifestação de destinatário e "
                  "ainda existem notas que precisam de conclusão!",
                  "MANI_CONCLUIDAS|Manifestações concluídas.",
                  "SITU_6|Nota manifestada como Operação não realizada ou Desconhecimento da operação e "
                  "existente no sistema.",
              }));
}

}  // namespace
