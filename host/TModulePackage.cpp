/*
 * Keeps a package's handle and entry pointers in step: they are set together once loading has
 * succeeded and cleared together on unload. Both ways in go through Load, so the first entry loads
 * the package and later ones reuse it until Unload.
 */
#include "TModulePackage.h"

#include <dlfcn.h>

#include <QtGlobal>

#include "HostMessages.h"
#include "core/Exceptions.h"
#include "ui/DesktopMessages.h"

namespace host {

std::filesystem::path TModulePackage::DefaultPath() {
    constexpr const char* kName = "libPkg_Xnr47300.so";
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path() : self.parent_path();
    // The build puts it beside the host; the installation in its own folder.
    if (std::filesystem::exists(folder / kName)) return folder / kName;
    // Returned without checking that it exists, so a missing module surfaces as an error when it
    // is loaded.
    return (folder / PM_INSTALLED_MODULE_DIR / kName).lexically_normal();
}

TModulePackage::~TModulePackage() {
    try {
        Unload();
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so a failed unload is only
        // logged.
        qWarning("Unloading %s: %s", path_.c_str(), e.what());
    }
}

void TModulePackage::Load() {
    if (handle_) return;
    const TPackageHandle handle = LoadPackage(path_.string());
    auto* entry = reinterpret_cast<void (*)()>(dlsym(handle.Library, "IniProc"));
    if (!entry) {
        UnloadPackage(handle);
        throw Exception(Message<TDesktopText::PackageNotAModule>(path_.string()));
    }
    // Members are set only after IniProc is found; a rejected package leaves the object unloaded,
    // and the next entry tries again.
    handle_ = handle;
    iniProc_ = entry;
    iniProcFiltro_ = reinterpret_cast<void (*)(const char*, const char*)>(dlsym(handle.Library, "IniProcFiltro"));
}

void TModulePackage::Enter() {
    Load();
    iniProc_();
}

void TModulePackage::EnterAt(const std::string& company, const std::string& ie) {
    Load();
    if (!iniProcFiltro_) throw Exception(Message<THostText::ModuleWithoutFilteredEntry>(path_.string()));
    iniProcFiltro_(company.c_str(), ie.c_str());
}

void TModulePackage::Unload() {
    if (!handle_) return;
    const TPackageHandle handle = *handle_;
    // Cleared before unloading, so a throw there leaves no stale pointers and the destructor does
    // not unload twice.
    handle_.reset();
    iniProc_ = nullptr;
    iniProcFiltro_ = nullptr;
    UnloadPackage(handle);
}

}  // namespace host
