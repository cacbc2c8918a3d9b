#include "ToyComponents.h"

#include "component/TLayoutConvert.h"
#include "core/Exceptions.h"

// Constants at namespace scope are local to their source file by default, so extern is needed to
// reach definitions elsewhere.
extern const std::string_view kToyFormLayout;
extern const std::string_view kToyDerivedFormLayout;

// A parent that is not a toy control, or a null one, leaves Parent null without an error.
// TToyField is stricter about its own parent.
void TToyControl::SetParentComponent(TComponent* parent) { Parent = dynamic_cast<TToyControl*>(parent); }

// Throws before assigning, so a refused width leaves the old one in place. Zero is accepted. The
// reader puts the property in front of the message, as in "f.Width: Width must not be negative,
// got -5".
void TToyControl::SetWidth(int width) {
    if (width < 0) throw Exception("Width must not be negative, got " + std::to_string(width));
    Width = width;
}

namespace {

// Reads a whole collection, which a plain one-value setter cannot take. The cast below needs no
// check because the function is registered for TToyControl, so the component is one or derives
// from one.
void SetColumns(TComponent& component, const TLayoutValue& value, TLayoutContext& ctx) {
    if (value.Kind != TLayoutValue::TKind::Collection)
        ctx.Fail("Columns needs a collection, not " + std::string(value.KindName()));
    auto& control = static_cast<TToyControl&>(component);
    // A later layout that sets Columns replaces the earlier list instead of adding to it.
    control.Columns.clear();
    for (const std::vector<TLayoutProperty>& entry : value.Entries) {
        // The column is added before its properties are read, so an empty item still yields one
        // with default values. The reference is good until the next emplace_back, which may move
        // the columns.
        TToyColumn& column = control.Columns.emplace_back();
        for (const TLayoutProperty& p : entry) {
            if (p.Name == "FieldName")
                column.FieldName = TLayoutConvert<std::string>::From(p.Value, ctx);
            else if (p.Name == "Width")
                column.Width = TLayoutConvert<int>::From(p.Value, ctx);
            else
                ctx.Fail("unknown column property " + p.Name);
        }
    }
}

}  // namespace

const TClassInfo& TToyControl::StaticClassInfo() {
    // Built on the first call. Asking for the parent's information in the arguments makes sure
    // that it exists first. Buddy is a Reference because it names another component, which may be
    // created later. Creatable is absent, so a layout cannot make a bare TToyControl.
    static const TClassInfo info = TClassInfoBuilder<TToyControl>("TToyControl", &TComponent::StaticClassInfo())
                                       .Property("Left", &TToyControl::SetLeft)
                                       .Property("Width", &TToyControl::SetWidth)
                                       .Property("Caption", &TToyControl::SetCaption)
                                       .Property("Visible", &TToyControl::SetVisible)
                                       .Property("Align", &TToyControl::SetAlign)
                                       .Property("Ratio", &TToyControl::SetRatio)
                                       .Property("Font.Name", &TToyControl::SetFontName)
                                       .Property("Font.Height", &TToyControl::SetFontHeight)
                                       .Property("Font.Style", &TToyControl::SetFontStyle)
                                       .Property("Lines", &TToyControl::SetLines)
                                       .Reference("Buddy", &TToyControl::SetBuddy)
                                       .Event("OnClick", &TToyControl::OnClick)
                                       .Event("OnKeyDown", &TToyControl::OnKeyDown)
                                       .Custom("Columns", SetColumns)
                                       .Build();
    return info;
}

const TClassInfo& TToyLabel::StaticClassInfo() {
    // Adds no properties of its own, since those of TToyControl are found through the parent link.
    // Creatable lets a layout make one.
    static const TClassInfo info =
        TClassInfoBuilder<TToyLabel>("TToyLabel", &TToyControl::StaticClassInfo()).Creatable().Build();
    return info;
}

const TClassInfo& TToyPanel::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TToyPanel>("TToyPanel", &TToyControl::StaticClassInfo()).Creatable().Build();
    return info;
}

const TClassInfo& TToyDataSet::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TToyDataSet>("TToyDataSet", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
}

// The name has to be set before this runs, because the message quotes it. The set's list keeps
// fields in the order they were attached.
void TToyField::SetParentComponent(TComponent* parent) {
    DataSet = dynamic_cast<TToyDataSet*>(parent);
    if (!DataSet) throw Exception("field " + Name() + " must be inside a dataset");
    DataSet->Fields.push_back(this);
}

const TClassInfo& TToyField::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TToyField>("TToyField", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Property("FieldName", &TToyField::SetFieldName)
                                       .Property("Size", &TToyField::SetSize)
                                       .Build();
    return info;
}

const TClassInfo& TToySource::StaticClassInfo() {
    // DataSet is a reference, so a source may name a set wherever it stands in the layout. A field
    // gets its set by nesting instead.
    static const TClassInfo info = TClassInfoBuilder<TToySource>("TToySource", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Reference("DataSet", &TToySource::SetDataSet)
                                       .Build();
    return info;
}

// Without Creatable, a layout naming this class is refused even though the class is registered.
const TClassInfo& TToyAbstract::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TToyAbstract>("TToyAbstract", &TComponent::StaticClassInfo()).Build();
    return info;
}

void TToyForm::FormCreate(TComponent*) { Calls.push_back("TToyForm.FormCreate"); }
void TToyForm::ButtonClick(TComponent*) { Calls.push_back("TToyForm.ButtonClick"); }
void TToyForm::EditKeyDown(TComponent*, int& key) {
    Calls.push_back("TToyForm.EditKeyDown");
    // Writes through the reference, so the caller sees its key cleared.
    key = 0;
}

const TClassInfo& TToyForm::StaticClassInfo() {
    // The field names must match component names in the layout, and the member types must fit. A
    // component without a matching field is refused, as is one of another class.
    static const TClassInfo info = TClassInfoBuilder<TToyForm>("TToyForm", &TToyControl::StaticClassInfo())
                                       .Handler("FormCreate", &TToyForm::FormCreate)
                                       .Handler("ButtonClick", &TToyForm::ButtonClick)
                                       .Handler("EditKeyDown", &TToyForm::EditKeyDown)
                                       .Field("lblTitle", &TToyForm::lblTitle)
                                       .Field("panBody", &TToyForm::panBody)
                                       .Field("lblInside", &TToyForm::lblInside)
                                       .Field("cdsData", &TToyForm::cdsData)
                                       .Field("cdsDataCODE", &TToyForm::cdsDataCODE)
                                       .Field("dtsData", &TToyForm::dtsData)
                                       .Layout("ToyForm.layout", kToyFormLayout)
                                       .Build();
    return info;
}

void TToyDerivedForm::ButtonClick(TComponent*) { Calls.push_back("TToyDerivedForm.ButtonClick"); }
void TToyDerivedForm::FormShow(TComponent*) { Calls.push_back("TToyDerivedForm.FormShow"); }

const TClassInfo& TToyDerivedForm::StaticClassInfo() {
    // ButtonClick is published again under the base's name, so a base layout that says ButtonClick
    // binds to this class's method on a derived form. FormCreate and EditKeyDown are not repeated
    // and are found in the parent.
    static const TClassInfo info = TClassInfoBuilder<TToyDerivedForm>("TToyDerivedForm", &TToyForm::StaticClassInfo())
                                       .Handler("ButtonClick", &TToyDerivedForm::ButtonClick)
                                       .Handler("FormShow", &TToyDerivedForm::FormShow)
                                       .Field("panExtra", &TToyDerivedForm::panExtra)
                                       .Field("lblExtra", &TToyDerivedForm::lblExtra)
                                       .Layout("ToyDerivedForm.layout", kToyDerivedFormLayout)
                                       .Build();
    return info;
}

namespace {
// These objects register the classes during static initialization, before the tests run. Each
// calls a function that builds its information on demand, so their order does not matter. The
// forms are not listed, as the tests construct them directly.
TClassRegistration labelRegistration(TToyLabel::StaticClassInfo());
TClassRegistration panelRegistration(TToyPanel::StaticClassInfo());
TClassRegistration dataSetRegistration(TToyDataSet::StaticClassInfo());
TClassRegistration fieldRegistration(TToyField::StaticClassInfo());
TClassRegistration sourceRegistration(TToySource::StaticClassInfo());
// Registered although it cannot be created, so that a layout using it gets "cannot be created by a
// layout" and not "unknown class".
TClassRegistration abstractRegistration(TToyAbstract::StaticClassInfo());
}  // namespace
