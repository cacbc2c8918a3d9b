/*
 * Drives a search button on a form built from a layout: a click asks the before-search handler,
 * offers the table's rows in a picker, moves the table to the picked row and then runs the
 * after-search handler. The form notes its handler calls in a list, and the scripted user logs the
 * pickers and dialogs, so the tests compare both. Every test starts with a new form holding three
 * companies. Picks and answers must be scripted before the click that uses them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TScriptedUser.h"
#include "component/TClassInfoBuilder.h"
#include "data/TDataPacketWriter.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TStringField.h"
#include "framework/TBtnPesquisa.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"

// Declared outside the unnamed namespace, because inside it the name would have internal linkage
// and could not refer to the layout defined in another source.
extern const std::string_view TfrmBuscaLayout;

namespace {

// A form with a code box, its search button over a filter table, and a
// second box; its handlers note what they see.
class TfrmBusca : public TForm {
    PM_DECLARE_CLASSINFO
public:
    using TForm::TForm;

    // These start as null and are filled in when the form is created, through the names registered
    // in StaticClassInfo. A name there has to match the layout's.
    TMaskEdit* medCodigo = nullptr;
    TBtnPesquisa* btpCodigo = nullptr;
    TMaskEdit* medOutro = nullptr;
    TClientDataSet* cdsFiltro = nullptr;
    TDateTimeField* cdsFiltroDTFECHMANIF = nullptr;
    TStringField* cdsFiltroCDEMPRESA = nullptr;
    TStringField* cdsFiltroNMEMPRESA = nullptr;
    TDataSource* dtsFiltro = nullptr;

    std::vector<std::string> events;
    bool goOn = true;  // what the before-search handler answers

    // Notes the value proceed arrives with before overwriting it with the test's answer, so the
    // event text also proves that the button starts from true.
    void btpCodigoBeforePesq(TObject* Sender, bool& proceed) {
        events.push_back(std::string("before ") + (proceed ? "true" : "false") +
                         (Sender == btpCodigo ? "" : " from another sender"));
        proceed = goOn;
    }
    // Reads the code from the table's current row, so the event shows that the table had already
    // moved when the handler ran.
    void btpCodigoAfterPesq(TObject*) { events.push_back("after at " + cdsFiltroCDEMPRESA->AsString()); }
};

const TClassInfo& TfrmBusca::StaticClassInfo() {
    // Built on the first call and kept, so every later call returns the same object.
    static const TClassInfo info = [] {
        TClassInfoBuilder<TfrmBusca> b("TfrmBusca", &TForm::StaticClassInfo());
        b.Field("medCodigo", &TfrmBusca::medCodigo);
        b.Field("btpCodigo", &TfrmBusca::btpCodigo);
        b.Field("medOutro", &TfrmBusca::medOutro);
        b.Field("cdsFiltro", &TfrmBusca::cdsFiltro);
        b.Field("cdsFiltroDTFECHMANIF", &TfrmBusca::cdsFiltroDTFECHMANIF);
        b.Field("cdsFiltroCDEMPRESA", &TfrmBusca::cdsFiltroCDEMPRESA);
        b.Field("cdsFiltroNMEMPRESA", &TfrmBusca::cdsFiltroNMEMPRESA);
        b.Field("dtsFiltro", &TfrmBusca::dtsFiltro);
        b.Handler("btpCodigoBeforePesq", &TfrmBusca::btpCodigoBeforePesq);
        b.Handler("btpCodigoAfterPesq", &TfrmBusca::btpCodigoAfterPesq);
        b.Layout("TfrmBusca.layout", TfrmBuscaLayout);
        return b.Build();
    }();
    return info;
}

TDataPacket Companies(const std::vector<std::pair<std::string, std::string>>& rows) {
    // The numbers passed to SetString below are positions in this column list, counted from 0. The
    // date column is left unset, and an empty list of rows still gives a packet with its columns.
    TDataPacketWriter writer({{"DTFECHMANIF", TFieldKind::DateTime},
                              {"CDEMPRESA", TFieldKind::String, 2},
                              {"NMEMPRESA", TFieldKind::String, 40}});
    for (const auto& [code, name] : rows) {
        writer.AppendRow();
        writer.SetString(1, code);
        writer.SetString(2, name);
    }
    return writer.Finish();
}

class TBtnPesquisaTest : public ::testing::Test {
protected:
    void SetUp() override {
        TfrmBusca* created = nullptr;
        // CreateForm hands the new form back through its argument, and the unique_ptr then takes
        // charge of deleting it.
        Application->CreateForm(created);
        form.reset(created);
        form->cdsFiltro->SetData(Companies({{"01", "Alfa"}, {"02", "Beta"}, {"03", "Gama"}}));
    }

    // Null both when no picker was shown and when there were several, so one assertion covers both
    // cases.
    const TScriptedRecord* OnlyPicker() const {
        auto pickers = user.Records(TScriptedRecord::TKind::Picker);
        return pickers.size() == 1 ? pickers[0] : nullptr;
    }

    // Declared before the form and therefore destroyed after it, so the scripted user is still
    // there while the form is torn down.
    TScriptedUser user;
    std::unique_ptr<TfrmBusca> form;
};

TEST_F(TBtnPesquisaTest, OffersTheVisibleFieldsThenMovesToThePickedRowThenRunsAfterSearch) {
    // Picks count from 0 and record numbers from 1: pick 2 is the third row, code "03", which
    // leaves the table at record 3.
    user.Pick(2);
    form->btpCodigo->Click();
    EXPECT_EQ(form->events, (std::vector<std::string>{"before true", "after at 03"}));
    EXPECT_EQ(form->cdsFiltro->RecNo(), 3);
    const TScriptedRecord* picker = OnlyPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Text, "Empresa");
    // The date field is not offered because it is hidden until a test makes it visible.
    EXPECT_EQ(picker->ColumnCaptions, (std::vector<std::string>{"Código", "Nome"}));
    EXPECT_EQ(picker->Rows, (std::vector<std::vector<std::string>>{{"01", "Alfa"}, {"02", "Beta"}, {"03", "Gama"}}));
    EXPECT_EQ(picker->InitialRow, 0);
}

// Visibility and captions are read at the click, not stored earlier. The columns keep the table's
// field order, so the date comes before the name.
TEST_F(TBtnPesquisaTest, TakesTheColumnsAsTheyAreWhenClicked) {
    form->cdsFiltroCDEMPRESA->SetVisible(false);
    form->cdsFiltroDTFECHMANIF->SetVisible(true);
    form->cdsFiltroDTFECHMANIF->SetDisplayLabel("Fechamento");
    user.CancelPick();
    form->btpCodigo->Click();
    ASSERT_TRUE(OnlyPicker());
    EXPECT_EQ(OnlyPicker()->ColumnCaptions, (std::vector<std::string>{"Fechamento", "Nome"}));
}

TEST_F(TBtnPesquisaTest, StartsAtTheRowOfTheAssociatesCodeElseAtTheCurrentRow) {
    struct {
        const char* boxText;
        int currentRecNo;
        int initialRow;
    } cases[] = {{"02", 1, 1}, {"03", 2, 2}, {"", 2, 1}, {"09", 3, 2}, {"2", 1, 0}};
    for (const auto& c : cases) {
        form->medCodigo->SetText(c.boxText);
        form->cdsFiltro->SetRecNo(c.currentRecNo);
        // OnlyPicker needs exactly one picker in the log, so the one from the previous case has to
        // go.
        user.ClearLog();
        user.CancelPick();
        form->btpCodigo->Click();
        ASSERT_TRUE(OnlyPicker()) << c.boxText;
        EXPECT_EQ(OnlyPicker()->InitialRow, c.initialRow) << "'" << c.boxText << "'";
        // Looking up the code must not leave the table on another row when the user cancels.
        EXPECT_EQ(form->cdsFiltro->RecNo(), c.currentRecNo) << "'" << c.boxText << "'";
    }
}

TEST_F(TBtnPesquisaTest, ACancelledPickerChangesNothingAndRunsNoAfterSearch) {
    form->cdsFiltro->SetRecNo(2);
    user.CancelPick();
    form->btpCodigo->Click();
    EXPECT_EQ(form->events, std::vector<std::string>{"before true"});
    EXPECT_EQ(form->cdsFiltro->RecNo(), 2);
}

TEST_F(TBtnPesquisaTest, ABeforeSearchHandlerThatSaysNoCancelsTheSearch) {
    form->goOn = false;
    form->btpCodigo->Click();  // no picker is scripted: one would fail loudly
    EXPECT_EQ(form->events, std::vector<std::string>{"before true"});
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(TBtnPesquisaTest, AnEmptyTableShowsTheEmptyErrorAndChangesNothing) {
    form->cdsFiltro->SetData(Companies({}));
    user.AnswerDialog(mrOk, "Não existe empresa com pendências.");
    form->btpCodigo->Click();
    // The before-search handler runs for an empty table too, but the after-search handler does
    // not.
    EXPECT_EQ(form->events, std::vector<std::string>{"before true"});
    ASSERT_EQ(user.Log().size(), 1u);
    EXPECT_EQ(user.Log()[0].DialogType, mtInformation);
    EXPECT_EQ(user.Log()[0].Buttons, TMsgDlgButtons({mbOK}));
    EXPECT_TRUE(form->cdsFiltro->Active());
    EXPECT_EQ(form->cdsFiltro->RecordCount(), 0);
}

TEST_F(TBtnPesquisaTest, ATableNeverLoadedCountsAsEmpty) {
    form->cdsFiltro->Close();
    user.AnswerDialog(mrOk, "Não existe empresa com pendências.");
    form->btpCodigo->Click();
    // The click reports a closed table as empty and does not open it.
    EXPECT_FALSE(form->cdsFiltro->Active());
    user.VerifyDone();
}

TEST_F(TBtnPesquisaTest, ForgetsADestroyedDataSourceAndEditBox) {
    // The button only refers to these two components, so it has to drop its pointers when they are
    // destroyed, or the click below would use freed memory. With no data source left it behaves as
    // with an empty table.
    delete form->dtsFiltro;
    delete form->medCodigo;
    EXPECT_EQ(form->btpCodigo->DataSource(), nullptr);
    EXPECT_EQ(form->btpCodigo->Associate(), nullptr);
    user.AnswerDialog(mrOk, "Não existe empresa com pendências.");
    form->btpCodigo->Click();
    user.VerifyDone();
}

TEST_F(TBtnPesquisaTest, TheUsersClickLeavesTheFocusWhereItWas) {
    TWinControl* focused = nullptr;
    int exits = 0;
    form->medOutro->OnExit = [&](TObject*) { ++exits; };
    // These steps are queued here and run while ShowModal is active. Without the final CloseForm
    // the modal call would not return.
    user.Click("medOutro")
        .ClickButton("btpCodigo")
        .Pick(1)
        .Do([&](TForm& f) { focused = f.ActiveControl(); })
        .CloseForm();
    form->ShowModal();
    EXPECT_EQ(focused, form->medOutro);
    // Comparing the focus at the end is not enough, since it could have left and come back. The
    // exit count shows that it stayed.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(form->events, (std::vector<std::string>{"before true", "after at 02"}));
}

TEST_F(TBtnPesquisaTest, ItsLayoutSetsEverySetting) {
    TBtnPesquisa& b = *form->btpCodigo;
    // Compares pointers, so the names in the layout must have been resolved to this form's own
    // components.
    EXPECT_EQ(b.Associate(), form->medCodigo);
    EXPECT_EQ(b.DataSource(), form->dtsFiltro);
    EXPECT_EQ(b.Title(), "Empresa");
    EXPECT_EQ(b.FieldCodigo(), "CDEMPRESA");
    EXPECT_EQ(b.Hint(), "Pesquisar");
    EXPECT_EQ(b.Glyph().Width(), 4);
    EXPECT_EQ(b.Glyph().TransparentColor(), 0x808000u);
    EXPECT_EQ(b.NumGlyphs(), 2);
}

}  // namespace
