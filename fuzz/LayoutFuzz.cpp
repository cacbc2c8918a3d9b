// A layout text read onto a form, as a form class's embedded layout is: the
// parser, then the reader creating the platform's controls the text names,
// setting their properties, binding their events and references. Every
// fault must be an ELayoutError naming the line; anything else escaping is a
// finding.
//
// The form publishes what a layout binds by name: members c1 to c9 of any
// component class, and one handler of each event signature (dictionary
// layout.dict).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"
#include "layout/TLayoutReader.h"
#include "ui/Events.h"
#include "ui/TForm.h"

namespace {

class TFuzzForm : public TForm {
    PM_DECLARE_CLASSINFO
public:
    using TForm::TForm;
    void Notify(TObject*) {}
    void Key(TObject*, std::uint16_t&, TShiftState) {}
    void KeyPress(TObject*, char32_t&) {}
    void Close(TObject*, TCloseAction&) {}
};

const TClassInfo& TFuzzForm::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfo built = TClassInfoBuilder<TFuzzForm>("TFuzzForm", &TForm::StaticClassInfo())
                               .Handler("Notify", &TFuzzForm::Notify)
                               .Handler("Key", &TFuzzForm::Key)
                               .Handler("KeyPress", &TFuzzForm::KeyPress)
                               .Handler("Close", &TFuzzForm::Close)
                               .Build();
        // The components stay the form's own; the members need not keep them.
        for (const char* name : {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"})
            built.Fields.push_back({name, "TComponent", [](TComponent&, TComponent&) { return true; }});
        return built;
    }();
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TClassInfo layoutClass = TFuzzForm::StaticClassInfo();
    layoutClass.LayoutName = "fuzz.layout";
    layoutClass.Layout = std::string_view(reinterpret_cast<const char*>(data), size);
    TFuzzForm form(nullptr);
    try {
        TLayoutReader(form).Read(layoutClass, false);
    } catch (const ELayoutError&) {
    }
    return 0;
}
