/*
 * Reads layouts into the toy forms and checks the components, properties, parents, references and
 * handlers that result. A form's class information supplies the layout text, and a derived form's
 * layout is applied over that of its base. Tests for valid input use the toy classes' own layouts.
 * Tests for faults hand the form a modified copy of its class information, then check the layout
 * name, line and message of the ELayoutError.
 */
#include "layout/TLayoutReader.h"

#include <gtest/gtest.h>

#include <memory>

#include "ToyComponents.h"
#include "core/Exceptions.h"

namespace {

// The class information of form class F with another layout text, so one
// class can be read with many layouts.
TClassInfo WithLayout(const TClassInfo& info, std::string_view text) {
    // The copy keeps the class name, parent, handlers and fields. A changed copy of the derived
    // form's information therefore still has the base's untouched layout beneath it.
    TClassInfo probe = info;
    probe.LayoutName = "probe.layout";
    probe.Layout = text;
    return probe;
}

}  // namespace

TEST(TLayoutReader, BuildsTheBaseFormTree) {
    TToyForm form(nullptr);
    ReadFormLayouts(form);

    EXPECT_EQ(form.Name(), "frmToy");
    EXPECT_EQ(form.Caption, "Rotina");
    EXPECT_EQ(form.Width, 600);
    // The six are the label, the panel, the label inside it, the data set, its field and the
    // source. Nested ones count too, since the form owns them all whatever their parent is.
    ASSERT_EQ(form.ComponentCount(), 6);
    for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_EQ(form.Components(i)->Owner(), &form);

    ASSERT_NE(form.lblTitle, nullptr);
    EXPECT_EQ(form.lblTitle, form.FindComponent("lblTitle"));
    EXPECT_EQ(form.lblTitle->Parent, &form);
    EXPECT_EQ(form.lblTitle->Left, 4);
    EXPECT_EQ(form.lblTitle->FontName, "MS Sans Serif");
    EXPECT_EQ(form.lblTitle->FontHeight, -11);
    EXPECT_EQ(form.lblTitle->FontStyle, TSet<TToyFontStyle>{TToyFontStyle::Bold});

    ASSERT_NE(form.panBody, nullptr);
    EXPECT_EQ(form.panBody->Align, TToyAlign::Client);
    EXPECT_DOUBLE_EQ(form.panBody->Ratio, 1.5);
    ASSERT_NE(form.lblInside, nullptr);
    // Parent follows the nesting in the layout, while the owner checked above is the form.
    EXPECT_EQ(form.lblInside->Parent, form.panBody);
    EXPECT_EQ(form.lblInside->Caption, "It's in: a\xC3\xA7\xC3\xA3o");
    EXPECT_FALSE(form.lblInside->Visible);
    // lblInside does not exist yet when lblTitle's properties are read, so the reader has to
    // settle references after creating the components.
    EXPECT_EQ(form.lblTitle->Buddy, form.lblInside) << "a reference to a later component";

    ASSERT_NE(form.cdsDataCODE, nullptr);
    EXPECT_EQ(form.cdsDataCODE->DataSet, form.cdsData);
    // The link runs both ways: the field knows its data set and the set lists the field. Both come
    // from the nesting, with no property naming the set.
    EXPECT_EQ(form.cdsData->Fields, std::vector<TToyField*>{form.cdsDataCODE});
    EXPECT_EQ(form.cdsDataCODE->FieldName, "CODE");
    EXPECT_EQ(form.cdsDataCODE->Size, 2);
    EXPECT_EQ(form.dtsData->DataSet, form.cdsData);

    ASSERT_TRUE(form.OnClick);
    // Calling the events runs the attached handlers, and Calls records them in order. This shows
    // which method was bound, not merely that something was.
    form.OnClick(&form);
    form.lblInside->OnClick(form.lblInside);
    EXPECT_EQ(form.Calls, (std::vector<std::string>{"TToyForm.FormCreate", "TToyForm.ButtonClick"}));
}

TEST(TLayoutReader, DerivedLayoutAdjustsTheBaseAndItsHandlersTakeTheBasesPlace) {
    TToyDerivedForm form(nullptr);
    ReadFormLayouts(form);

    EXPECT_EQ(form.Name(), "frmToyDerived");
    EXPECT_EQ(form.Caption, "Pend\xC3\xAAncias de Manifesta\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(form.Width, 600) << "kept from the base layout";
    EXPECT_EQ(form.lblTitle->Caption, "XNR47300");
    EXPECT_EQ(form.lblTitle->Width, 51);
    EXPECT_EQ(form.lblTitle->FontName, "MS Sans Serif") << "kept from the base layout";
    // Six components from the base layout plus panExtra and lblExtra. Adjusting lblTitle must not
    // create a second one.
    EXPECT_EQ(form.ComponentCount(), 8);

    ASSERT_NE(form.panExtra, nullptr);
    // A new component may be nested in one that the base layout made.
    EXPECT_EQ(form.panExtra->Parent, form.panBody);
    EXPECT_EQ(form.lblExtra->Parent, form.panExtra);
    ASSERT_EQ(form.panExtra->Columns.size(), 2u);
    EXPECT_EQ(form.panExtra->Columns[0].FieldName, "NRACESSONFE");
    EXPECT_EQ(form.panExtra->Columns[0].Width, 310);
    EXPECT_EQ(form.panExtra->Columns[1].Width, 64);
    EXPECT_EQ(form.panExtra->Lines.size(), 2u);
    EXPECT_EQ(form.panExtra->Lines[1], "MANI_0|Sem Manifesta\xC3\xA7\xC3\xA3o");

    // The base layout attached ButtonClick; the derived class's one runs.
    form.lblInside->OnClick(form.lblInside);
    form.OnClick(&form);  // FormCreate: only the base publishes it
    form.panExtra->OnClick(form.panExtra);
    // The handler takes the key by reference, so the 13 set here must come back as 0. A binding
    // that passed a copy would leave it unchanged.
    int key = 13;
    form.lblExtra->OnKeyDown(form.lblExtra, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(form.Calls, (std::vector<std::string>{"TToyDerivedForm.ButtonClick", "TToyForm.FormCreate",
                                                    "TToyDerivedForm.FormShow", "TToyForm.EditKeyDown"}));
}

// Names must be unique under one owner, so the second form becomes frmToy_1. Deleting the first
// frees its name, and the third gets plain frmToy again, not frmToy_2. The owner deletes the two
// forms that remain.
TEST(TLayoutReader, ASecondInstanceUnderTheSameOwnerGetsANumberedName) {
    TComponent owner(nullptr);
    auto* first = new TToyForm(&owner);
    auto* second = new TToyForm(&owner);
    ReadFormLayouts(*first);
    ReadFormLayouts(*second);
    EXPECT_EQ(first->Name(), "frmToy");
    EXPECT_EQ(second->Name(), "frmToy_1");
    delete first;
    auto* third = new TToyForm(&owner);
    ReadFormLayouts(*third);
    EXPECT_EQ(third->Name(), "frmToy");
}

TEST(TLayoutReader, AFormWithoutLayoutsIsLeftAlone) {
    // Neither TToyControl nor its ancestor has a layout, so there is nothing to read, and even the
    // name stays empty.
    TToyControl plain(nullptr);
    ReadFormLayouts(plain);
    EXPECT_EQ(plain.ComponentCount(), 0);
    EXPECT_TRUE(plain.Name().empty());
}

TEST(TLayoutReader, RootMayNameAnAncestorClass) {
    // The form receives a pointer to this object, so it is declared first and outlives the form.
    const TClassInfo info =
        WithLayout(TToyForm::StaticClassInfo(), "object frmPlain: TToyControl\n  Caption = 'x'\nend\n");
    TToyForm form(nullptr, &info);
    ReadFormLayouts(form);
    EXPECT_EQ(form.Caption, "x");
}

// One faulty layout with the line and a fragment of the message its error must have.
struct TReaderError {
    bool Derived;  // the text is the derived form's layout, over the base's own
    const char* Text;
    int Line;
    const char* Message;
};

TEST(TLayoutReader, EveryFaultNamesLayoutLineAndTheOffendingThing) {
    const TReaderError cases[] = {
        // the root
        {false, "object frmX: TToyLabel\nend", 1, "the root's class TToyLabel is not TToyForm or one of its ancestors"},
        {false, "inherited frmX: TToyForm\nend", 1, "the root is inherited, but no ancestor of TToyForm has a layout"},
        {true, "object frmX: TToyDerivedForm\nend", 1, "the root must be inherited, not object"},
        {true, "inherited frmX: TToyForm\nend", 1, "the root's class TToyForm is not TToyDerivedForm"},
        // components
        {false, "object f: TToyForm\n  object lblTitle: TNoSuchClass\n  end\nend", 2,
         "unknown class TNoSuchClass of lblTitle"},
        {false, "object f: TToyForm\n  object lblTitle: TToyAbstract\n  end\nend", 2,
         "class TToyAbstract of lblTitle cannot be created by a layout"},
        {false, "object f: TToyForm\n  object lblTitle: TToyLabel\n  end\n  object lblTitle: TToyLabel\n  end\nend", 4,
         "duplicate component name lblTitle"},
        {true, "inherited f: TToyDerivedForm\n  object lblTitle: TToyLabel\n  end\nend", 2,
         "duplicate component name lblTitle"},
        {false, "object f: TToyForm\n  object lblNobody: TToyLabel\n  end\nend", 2,
         "component lblNobody has no published member in TToyForm"},
        {false, "object f: TToyForm\n  object lblTitle: TToyPanel\n  end\nend", 2,
         "member lblTitle of TToyForm is a TToyLabel, but the component is a TToyPanel"},
        {false, "object f: TToyForm\n  object cdsDataCODE: TToyField\n  end\nend", 2,
         "cdsDataCODE: field cdsDataCODE must be inside a dataset"},
        {true, "inherited f: TToyDerivedForm\n  inherited lblGone: TToyLabel\n  end\nend", 2,
         "inherited component lblGone does not exist in the base layout"},
        {true, "inherited f: TToyDerivedForm\n  inherited lblTitle: TToyPanel\n  end\nend", 2,
         "inherited component lblTitle is a TToyLabel, not a TToyPanel"},
        {true, "inherited f: TToyDerivedForm\n  inherited lblTitle: TNoSuchClass\n  end\nend", 2,
         "unknown class TNoSuchClass of lblTitle"},
        // properties
        {false, "object f: TToyForm\n  Colour = 3\nend", 2, "unknown property Colour of f (TToyForm)"},
        {false, "object f: TToyForm\n  object lblTitle: TToyLabel\n    Font.Size = 3\n  end\nend", 3,
         "unknown property Font.Size of lblTitle (TToyLabel)"},
        {false, "object f: TToyForm\n  Width = 'wide'\nend", 2, "f.Width: expected an integer, found a quoted text"},
        {false, "object f: TToyForm\n  Width = 1.5\nend", 2, "f.Width: expected an integer, found a number"},
        {false, "object f: TToyForm\n  Width = 3000000000\nend", 2, "f.Width: integer 3000000000 is out of range"},
        {false, "object f: TToyForm\n  Visible = Yes\nend", 2, "f.Visible: expected True or False, found Yes"},
        {false, "object f: TToyForm\n  Align = alLeft\nend", 2, "f.Align: unknown value alLeft"},
        {false, "object f: TToyForm\n  Font.Style = [fsBold, fsWavy]\nend", 2,
         "f.Font.Style: unknown set member fsWavy"},
        {false, "object f: TToyForm\n  Lines = 'one'\nend", 2,
         "f.Lines: expected a list of texts, found a quoted text"},
        {false, "object f: TToyForm\n  Columns = <\n    item\n      Colour = 1\n    end>\nend", 2,
         "f.Columns: unknown column property Colour"},
        {false, "object f: TToyForm\n  Width = -5\nend", 2, "f.Width: Width must not be negative, got -5"},
        // events
        {false, "object f: TToyForm\n  OnClick = NoSuchHandler\nend", 2,
         "f.OnClick: unknown handler NoSuchHandler: TToyForm publishes none of that name"},
        {false, "object f: TToyForm\n  OnClick = EditKeyDown\nend", 2,
         "f.OnClick: handler EditKeyDown does not fit event OnClick"},
        {false, "object f: TToyForm\n  OnClick = 'FormCreate'\nend", 2,
         "f.OnClick: event OnClick needs a handler name"},
        {false, "object f: TToyForm\n  OnClick = FormShow\nend", 2, "unknown handler FormShow"},
        // references
        {false, "object f: TToyForm\n  object dtsData: TToySource\n    DataSet = cdsNowhere\n  end\nend", 3,
         "dtsData.DataSet: no component named cdsNowhere"},
        {false,
         "object f: TToyForm\n  object lblTitle: TToyLabel\n  end\n  object dtsData: TToySource\n"
         "    DataSet = lblTitle\n  end\nend",
         5, "dtsData.DataSet: DataSet: lblTitle is a TToyLabel"},
        {false, "object f: TToyForm\n  object dtsData: TToySource\n    DataSet = 5\n  end\nend", 3,
         "dtsData.DataSet: DataSet needs a component name, not an integer"},
    };
    for (const TReaderError& c : cases) {
        SCOPED_TRACE(c.Text);
        // When Derived is set, the base's own layout is read first and must succeed, so components
        // such as lblTitle already exist when the text under test is applied.
        const TClassInfo info =
            WithLayout(c.Derived ? TToyDerivedForm::StaticClassInfo() : TToyForm::StaticClassInfo(), c.Text);
        // Owned here as CreateForm owns it: whatever the reader made before
        // the fault goes with the form (the sanitizer build checks for leaks).
        auto form =
            c.Derived ? std::make_unique<TToyDerivedForm>(nullptr, &info) : std::make_unique<TToyForm>(nullptr, &info);
        try {
            ReadFormLayouts(*form);
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutError& e) {
            // For derived cases this also shows that the fault was not blamed on the base layout.
            EXPECT_EQ(e.Layout(), "probe.layout");
            EXPECT_EQ(e.Line(), c.Line);
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
}

TEST(TLayoutReader, FaultInTheBaseLayoutNamesTheBaseLayout) {
    TClassInfo base = WithLayout(TToyForm::StaticClassInfo(), "object f: TToyForm\n  Width = x\nend");
    base.LayoutName = "broken-base.layout";
    TClassInfo derived = TToyDerivedForm::StaticClassInfo();
    // Redirects the copy to the broken base. The derived layout stays intact, so the error can
    // come from nowhere else, and the expected name proves that each layout is reported under its
    // own.
    derived.Parent = &base;
    TToyDerivedForm form(nullptr, &derived);
    try {
        ReadFormLayouts(form);
        FAIL() << "accepted";
    } catch (const ELayoutError& e) {
        EXPECT_EQ(e.Layout(), "broken-base.layout");
        EXPECT_EQ(e.Line(), 2);
    }
}
