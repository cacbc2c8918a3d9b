/*
 * Drives LoadPackage, PackageInfo and UnloadPackage against real shared libraries, whose paths
 * come in as macros. Each test that loads a package reaches into it through Entry, which looks up
 * an exported function by name, and the tests use IsLoaded to ask the dynamic loader whether the
 * library is still in the process. Pointers from Entry and the table from PackageInfo lie inside
 * the library, so they may be used only until its last unload. What a package reports while it
 * goes is gathered in the shared events list.
 */
#include "package/Package.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "component/TClassInfo.h"
#include "component/TComponent.h"
#include "core/Exceptions.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TLabel.h"

namespace {

// A global because the package takes a plain function pointer as its observer, which can't carry a
// captured list. It outlives each test, so a test clears it before observing.
std::vector<std::string> events;
void Record(const char* event) { events.emplace_back(event); }

// RTLD_NOLOAD returns a handle only if the library is already resident, so asking never loads it.
// A successful dlopen still adds a reference, which dlclose gives back; without that the question
// itself would keep the library loaded.
bool IsLoaded(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// F is a function type, such as int(), so F* is the pointer to call. The cast is unchecked: F must
// match the exported signature exactly. The name goes to dlsym as written, and an absent one
// throws here instead of becoming a call through null.
template <class F>
F* Entry(TPackageHandle package, const char* name) {
    auto* entry = reinterpret_cast<F*>(dlsym(package.Library, name));
    if (!entry) throw std::runtime_error(std::string("the package does not export ") + name);
    return entry;
}

}  // namespace

TEST(Package, ReloadStartsFromZeroedStorageAndInitializesOncePerLoad) {
    // The second round is the real proof: had the library stayed resident, its counter would go on
    // from 2 and the first Increment would return 3, not 1.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        TPackageHandle package = LoadPackage(TEST_PACKAGE);
        EXPECT_TRUE(IsLoaded(TEST_PACKAGE));
        EXPECT_EQ(Entry<int()>(package, "Initializations")(), 1);
        EXPECT_EQ(Entry<int()>(package, "Increment")(), 1);
        EXPECT_EQ(Entry<int()>(package, "Increment")(), 2);
        EXPECT_NE(TClassRegistry::Instance().Find("TPackageToy"), nullptr);

        const TPackageInfoTable& info = PackageInfo(package);
        EXPECT_STREQ(info.Name, "TestPackage");
        EXPECT_STREQ(info.Version, "1.2");
        // Stops the test on a wrong count, since Units[0] is read next. The second unit counted
        // here has neither initialization nor finalization.
        ASSERT_EQ(info.UnitCount, 2u);
        EXPECT_STREQ(info.Units[0].Name, "TestUnit");

        UnloadPackage(package);
        EXPECT_FALSE(IsLoaded(TEST_PACKAGE));
        EXPECT_EQ(TClassRegistry::Instance().Find("TPackageToy"), nullptr);
        EXPECT_EQ(ErrorOf([&] { UnloadPackage(package); }), "UnloadPackage: the handle is not of a loaded package");
    }
}

// Two loads share one library and one initialization: Increment gives 1 before the first unload
// and 2 after it, because the storage is still the same.
TEST(Package, LoadingTwiceCountsAndOnlyTheLastUnloadUnloads) {
    TPackageHandle first = LoadPackage(TEST_PACKAGE);
    TPackageHandle second = LoadPackage(TEST_PACKAGE);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Entry<int()>(first, "Initializations")(), 1);
    EXPECT_EQ(Entry<int()>(first, "Increment")(), 1);
    // Initialize called again by hand does its work only once as well.
    Entry<void()>(first, "Initialize")();
    EXPECT_EQ(Entry<int()>(first, "Initializations")(), 1);
    Entry<void()>(first, "Finalize")();

    UnloadPackage(first);
    // An assertion, because the next line calls code inside the library and must not run once it
    // is gone.
    ASSERT_TRUE(IsLoaded(TEST_PACKAGE));
    EXPECT_EQ(Entry<int()>(second, "Increment")(), 2) << "storage kept while loaded";
    UnloadPackage(second);
    EXPECT_FALSE(IsLoaded(TEST_PACKAGE));
}

// The two plain components are made before the load, so they take the indexes before and before +
// 1 among the Application's components. The toys come later, one owned directly and one through
// holder, and both must go while their destructor's code is still mapped.
TEST(Package, UnloadFinalizesThenDestroysWhatTheApplicationOwnsOfItsClasses) {
    const int before = Application->ComponentCount();
    std::unique_ptr<TComponent> mine(new TComponent(Application));
    std::unique_ptr<TComponent> holder(new TComponent(Application));
    TPackageHandle package = LoadPackage(TEST_PACKAGE);
    events.clear();
    // Set only after the load, so the list holds nothing from the initialization, just what the
    // unload causes.
    Entry<void(void (*)(const char*))>(package, "SetObserver")(&Record);
    auto* createToy = Entry<TComponent*(TComponent*)>(package, "CreateToy");
    createToy(Application);
    createToy(holder.get());  // owned through a component of another library

    UnloadPackage(package);
    // The order matters: the unit's finalization runs while both toys still exist, and then each
    // toy is destroyed exactly once.
    EXPECT_EQ(events, (std::vector<std::string>{"finalized", "toy destroyed", "toy destroyed"}));
    ASSERT_EQ(Application->ComponentCount(), before + 2);
    EXPECT_EQ(Application->Components(before), mine.get());
    EXPECT_EQ(Application->Components(before + 1), holder.get());
    EXPECT_EQ(holder->ComponentCount(), 0);
    EXPECT_FALSE(IsLoaded(TEST_PACKAGE));
}

// The form's class and layout live in the package, so the form can't outlast it. A creation count
// of 1 in both rounds shows that OnCreate ran once per form and that the count restarted with the
// reload.
TEST(Package, AFormOfThePackageLivesUntilTheUnloadAndComesBackAfresh) {
    const int before = Application->ComponentCount();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        TPackageHandle package = LoadPackage(TEST_PACKAGE);
        TForm* form = Entry<TForm*()>(package, "CreatePackageForm")();
        EXPECT_EQ(form->Owner(), Application);
        EXPECT_EQ(form->Name(), "frmPackage");
        EXPECT_EQ(form->Caption(), "Pacote");
        auto* label = dynamic_cast<TLabel*>(form->FindComponent("lblTitulo"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), "Carregado");
        EXPECT_EQ(Entry<int()>(package, "FormCreations")(), 1);

        UnloadPackage(package);
        EXPECT_EQ(Application->ComponentCount(), before);
        EXPECT_FALSE(IsLoaded(TEST_PACKAGE));
    }
}

TEST(Package, RefusesWhatCannotBeLoadedAsAPackage) {
    const std::string missing = "/nonexistent/libnothing.so";
    // The end of this message is the wording of glibc's loader, untranslated, so the comparison
    // depends on that library and on the locale.
    EXPECT_EQ(ErrorOf([&] { LoadPackage(missing); }),
              "Não foi possível carregar o pacote " + missing + ": " + missing +
                  ": cannot open shared object file: No such file or directory.");

    EXPECT_EQ(ErrorOf([] { LoadPackage(NOT_A_PACKAGE); }),
              std::string(NOT_A_PACKAGE) + " não é um pacote: ele não exporta GetPackageInfoTable.");
    // This library opens without trouble and is refused only afterwards, so the refusal has to
    // close it again. The same holds below for the package whose initialization throws.
    EXPECT_FALSE(IsLoaded(NOT_A_PACKAGE));

    EXPECT_EQ(ErrorOf([] { LoadPackage(FAILING_PACKAGE); }),
              std::string("A inicialização do pacote ") + FAILING_PACKAGE + " falhou: the settings are missing");
    EXPECT_FALSE(IsLoaded(FAILING_PACKAGE));

    EXPECT_EQ(ErrorOf([] { PackageInfo(TPackageHandle{}); }), "PackageInfo: the handle is not of a loaded package");
}

// g++ gives static locals of inline functions and templates unique symbols, and glibc keeps a
// library resident once such a symbol is bound, though dlclose reports no error. The unload
// therefore has to look whether the library really went, and this expects it to say so.
TEST(Package, APackagePinnedByUniqueSymbolsIsReportedOnUnload) {
    TPackageHandle package = LoadPackage(PINNED_PACKAGE);
    EXPECT_EQ(Entry<int()>(package, "Increment")(), 1);
    EXPECT_EQ(ErrorOf([&] { UnloadPackage(package); }),
              std::string("O pacote ") + PINNED_PACKAGE +
                  " continuou carregado depois de descarregado; gere-o com pm_add_package, para que nenhum símbolo "
                  "único o prenda na memória.");
}
