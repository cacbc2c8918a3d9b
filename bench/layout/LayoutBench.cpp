// Reading a form's layouts, as every CreateForm does: the toy derived form
// over its base, and generated forms of 40 (the size of the real screen) to
// 640 components, to show that the cost grows in step with the size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ToyComponents.h"
#include "layout/TLayoutParser.h"
#include "layout/TLayoutReader.h"

namespace {

// A form whose published members are made up at run time: one per
// generated component.
class TBenchForm : public TToyControl {
public:
    TBenchForm(const TClassInfo& info) : TToyControl(nullptr), info_(info) {}
    const TClassInfo& ClassInfo() const override { return info_; }
    std::vector<TComponent*> Members;

private:
    const TClassInfo& info_;
};

struct TGenerated {
    std::string Text;
    TClassInfo Info;
};

// Panels of four labels each, every label with a few properties and an event.
std::unique_ptr<TGenerated> Generate(int components) {
    auto generated = std::make_unique<TGenerated>();
    TClassInfo& info = generated->Info;
    info = TToyForm::StaticClassInfo();
    info.Fields.clear();
    info.LayoutName = "generated.layout";
    std::string& text = generated->Text;
    text = "object frmBench: TToyForm\n  Caption = 'Bench'\n  OnClick = FormCreate\n";
    auto member = [&info](const std::string& name) {
        info.Fields.push_back({name, "TComponent", [](TComponent& form, TComponent& c) {
                                   static_cast<TBenchForm&>(form).Members.push_back(&c);
                                   return true;
                               }});
    };
    for (int panel = 0; panel * 5 < components; ++panel) {
        std::string p = "pan" + std::to_string(panel);
        member(p);
        text += "  object " + p + ": TToyPanel\n    Align = alTop\n    Width = 200\n";
        for (int i = 0; i < 4; ++i) {
            std::string l = "lbl" + std::to_string(panel) + "_" + std::to_string(i);
            member(l);
            text += "    object " + l + ": TToyLabel\n      Left = " + std::to_string(i * 40) +
                    "\n      Caption = 'Descri\xC3\xA7\xC3\xA3o " + l +
                    "'\n      Font.Style = [fsBold]\n      OnClick = ButtonClick\n      Buddy = " + p + "\n    end\n";
        }
        text += "  end\n";
    }
    text += "end\n";
    info.Layout = text;
    return generated;
}

void ReadToyDerivedForm(benchmark::State& state) {
    for (auto _ : state) {
        TToyDerivedForm form(nullptr);
        ReadFormLayouts(form);
        benchmark::DoNotOptimize(form.lblExtra);
    }
}
BENCHMARK(ReadToyDerivedForm)->Unit(benchmark::kMicrosecond);

void ReadGeneratedForm(benchmark::State& state) {
    auto generated = Generate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBenchForm form(generated->Info);
        ReadFormLayouts(form);
        benchmark::DoNotOptimize(form.Members.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadGeneratedForm)->RangeMultiplier(2)->Range(40, 640)->Unit(benchmark::kMicrosecond)->Complexity();

void ParseGeneratedLayout(benchmark::State& state) {
    auto generated = Generate(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(TLayoutParser("generated.layout", generated->Text).Parse());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseGeneratedLayout)->RangeMultiplier(2)->Range(40, 640)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
