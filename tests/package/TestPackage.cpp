// A tiny package: module storage that must start at zero at every load, a
// unit whose initialization counts, and a component class of its own.
#include "core/TClassInfoBuilder.h"
#include "core/TComponent.h"
#include "package/PackageExports.h"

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

PM_PACKAGE("TestPackage", "1.2", {"TestUnit", &UnitInitialization, &UnitFinalization},
           {"EmptyUnit", nullptr, nullptr});
