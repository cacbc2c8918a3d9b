/*
 * Loads shared libraries as packages and keeps a record of each loaded one, keyed by the loader's
 * own handle. A first load checks the library's entry points and information table, runs
 * Initialize and only then stores the record; a repeated load just raises a count. Unloading walks
 * back: the last unload removes the record, runs Finalize, destroys the components whose classes
 * lie in the library, and closes it. That order matters, because Finalize and the components'
 * destructors are code inside the mapped library.
 */
#include "package/Package.h"

#include <dlfcn.h>

#include <map>

#include "component/TComponent.h"
#include "core/Exceptions.h"
#include "ui/DesktopMessages.h"
#include "ui/TApplication.h"

namespace {

// Info and Finalize point into the mapped library, so they are good only until it is closed. Path
// is a copy of its own and can still be used in messages afterwards.
struct TLoadedPackage {
    std::string Path;
    const TPackageInfoTable* Info = nullptr;
    const void* Base = nullptr;  // where the library is mapped, to tell its classes
    void (*Finalize)() = nullptr;
    int LoadCount = 1;
};

// The key is what dlopen returned. The loader gives the same handle for a library it already
// holds, so a second load is recognised even when its path is spelt differently.
std::map<void*, TLoadedPackage>& LoadedPackages() {
    static std::map<void*, TLoadedPackage> packages;
    return packages;
}

std::string LoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

template <class F>
F* Entry(void* library, const char* name) {
    return reinterpret_cast<F*>(dlsym(library, name));
}

// Runs an entry point of the package and gives back its error text, if any.
// Only the text: the exception object may belong to the package's code,
// which is about to be unloaded.
std::string Run(void (*entry)()) {
    try {
        entry();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an error that is not an exception";
    }
}

// A class belongs to the library that holds its class information object: dladdr finds the mapping
// around that address, and its base is compared with the one recorded at load.
bool ClassLivesIn(const TComponent& component, const void* base) {
    Dl_info where;
    return dladdr(&component.ClassInfo(), &where) != 0 && where.dli_fbase == base;
}

void DestroyComponentsOfLibrary(TComponent& owner, const void* base) {
    // Goes from the last component down, so a deletion does not shift those still to be visited.
    // If there are 5 and deleting number 4 takes number 3 along, 3 remain: i = 3 is skipped and i
    // = 2 comes next.
    for (int i = owner.ComponentCount(); i-- > 0;) {
        if (i >= owner.ComponentCount()) continue;  // a destructor took others along
        TComponent* component = owner.Components(i);
        if (ClassLivesIn(*component, base))
            delete component;
        else
            DestroyComponentsOfLibrary(*component, base);
    }
}

// Drops the library and checks that it is gone: a library that stays (g++'s
// unique symbols, thread-local destructors) would keep its storage for the
// next load.
void CloseLibrary(void* library, const std::string& path) {
    if (dlclose(library) != 0) throw Exception(Message<TDesktopText::PackageNotUnloaded>(path, LoaderError()));
    // RTLD_NOLOAD maps nothing and gives a handle only if the library is still there. Such a
    // handle counts as one more reference, which the dlclose below gives back.
    if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        throw Exception(Message<TDesktopText::PackageStaysLoaded>(path));
    }
}

// Closes the library that LoadPackage has just opened, so a refused file does not stay mapped.
// Nothing has been recorded or initialized at this point.
[[noreturn]] void NotAPackage(void* library, const std::string& path, TDesktopText why) {
    dlclose(library);
    throw Exception(Message<TDesktopText::PackageNotAPackage>(path, TextOf(why)));
}

TLoadedPackage& Loaded(TPackageHandle handle, const char* what) {
    auto it = LoadedPackages().find(handle.Library);
    if (it == LoadedPackages().end()) throw Exception(std::string(what) + ": the handle is not of a loaded package");
    return it->second;
}

}  // namespace

TPackageHandle LoadPackage(const std::string& path) {
    // Clears an error left by an earlier loader call, so that LoaderError speaks of this dlopen.
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw Exception(Message<TDesktopText::PackageNotLoaded>(path, LoaderError()));
    auto known = LoadedPackages().find(library);
    if (known != LoadedPackages().end()) {
        ++known->second.LoadCount;
        return {library};
    }

    using TGetInfo = const TPackageInfoTable*();
    auto* getInfo = Entry<TGetInfo>(library, "GetPackageInfoTable");
    if (!getInfo) NotAPackage(library, path, TDesktopText::PackageLacksInfoTable);
    auto* initialize = Entry<void()>(library, "Initialize");
    auto* finalize = Entry<void()>(library, "Finalize");
    if (!initialize || !finalize) NotAPackage(library, path, TDesktopText::PackageLacksEntries);
    const TPackageInfoTable* info = getInfo();
    if (!info || !info->Name) NotAPackage(library, path, TDesktopText::PackageEmptyInfoTable);
    Dl_info where;
    if (!dladdr(reinterpret_cast<void*>(getInfo), &where))
        NotAPackage(library, path, TDesktopText::PackageEntriesElsewhere);

    TLoadedPackage package{path, info, where.dli_fbase, finalize};
    if (std::string error = Run(initialize); !error.empty()) {
        CloseLibrary(library, path);
        throw Exception(Message<TDesktopText::PackageInitializeFailed>(path, error));
    }
    LoadedPackages().emplace(library, std::move(package));
    return {library};
}

void UnloadPackage(TPackageHandle handle) {
    TLoadedPackage& loaded = Loaded(handle, "UnloadPackage");
    // After two loads LoadCount is 2: the first unload leaves 1 and gives back one dlopen, the
    // second reaches 0 and goes on to the full unload.
    if (--loaded.LoadCount > 0) {
        dlclose(handle.Library);  // the loader counts loads as well
        return;
    }
    // The record is moved out and erased first, so the handle is already unknown while Finalize
    // runs and stays so if closing raises. The reference loaded is dead after the erase.
    TLoadedPackage package = std::move(loaded);
    LoadedPackages().erase(handle.Library);

    // An error of Finalize is kept as text and raised at the end, so it does not stop the
    // components from being destroyed or the library from being closed.
    std::string error = Run(package.Finalize);
    DestroyComponentsOfLibrary(*Application, package.Base);
    CloseLibrary(handle.Library, package.Path);
    if (!error.empty()) throw Exception(Message<TDesktopText::PackageFinalizeFailed>(package.Path, error));
}

// The table lies in the library's own memory, so the reference must not be kept beyond the last
// UnloadPackage.
const TPackageInfoTable& PackageInfo(TPackageHandle handle) { return *Loaded(handle, "PackageInfo").Info; }
