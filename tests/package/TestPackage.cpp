// A tiny package: module storage that must start at zero at every load, a
// unit whose initialization counts, a component class of its own and a form
// with its layout.
#include "component/TClassInfoBuilder.h"
#include "component/TComponent.h"
#include "package/PackageExports.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TLabel.h"

using TObserver = void (*)(const char* event);

// Static locals of an inline function and of a template: the symbols g++
// makes unique unless the package is built with pm_add_package.
inline int& InlineTally() {
    static int tally = 0;
    return tally;
}

template <class T>
int& TemplateTally() {
    static int tally = 0;
    return tally;
}

namespace {

int counter = 0;
int initializations = 0;
TObserver observer = nullptr;

void Notify(const char* event) {
    if (observer) observer(event);
}

class TPackageToy : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    ~TPackageToy() override { Notify("toy destroyed"); }
};

const TClassInfo& TPackageToy::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TPackageToy>("TPackageToy", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
}

TClassRegistration registration(TPackageToy::StaticClassInfo());

int formCreations = 0;

class TfrmPackage : public TForm {
    PM_DECLARE_CLASSINFO
public:
    using TForm::TForm;
    void FormCreate(TObject*) { ++formCreations; }
    TLabel* lblTitulo = nullptr;
};

constexpr std::string_view kPackageFormLayout = R"(
object frmPackage: TfrmPackage
  Caption = 'Pacote'
  OnCreate = FormCreate
  object lblTitulo: TLabel
    Caption = 'Carregado'
  end
end
)";

const TClassInfo& TfrmPackage::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TfrmPackage>("TfrmPackage", &TForm::StaticClassInfo())
                                       .Handler("FormCreate", &TfrmPackage::FormCreate)
                                       .Field("lblTitulo", &TfrmPackage::lblTitulo)
                                       .Layout("PackageForm.layout", kPackageFormLayout)
                                       .Build();
    return info;
}

void UnitInitialization() { ++initializations; }
void UnitFinalization() { Notify("finalized"); }

}  // namespace

PM_PACKAGE_EXPORT int Increment() {
    ++InlineTally();
    ++TemplateTally<int>();
    return ++counter;
}
PM_PACKAGE_EXPORT int Initializations() { return initializations; }
PM_PACKAGE_EXPORT void SetObserver(TObserver o) { observer = o; }
PM_PACKAGE_EXPORT TComponent* CreateToy(TComponent* owner) { return new TPackageToy(owner); }
PM_PACKAGE_EXPORT TForm* CreatePackageForm() {
    TfrmPackage* form = nullptr;
    Application->CreateForm(form);
    return form;
}
PM_PACKAGE_EXPORT int FormCreations() { return formCreations; }

PM_PACKAGE("TestPackage", "1.2", {"TestUnit", &UnitInitialization, &UnitFinalization}, {"EmptyUnit", nullptr, nullptr});
