#pragma once
// The module the host enters: a package loaded once, on first use, and
// entered through its exported IniProc, or IniProcFiltro at one company and IE.
#include <filesystem>
#include <optional>
#include <string>

#include "package/Package.h"

namespace host {

class TModulePackage {
public:
    explicit TModulePackage(std::filesystem::path path) : path_(std::move(path)) {}
    ~TModulePackage();
    TModulePackage(const TModulePackage&) = delete;
    TModulePackage& operator=(const TModulePackage&) = delete;

    // The package the host loads when none is named: the screen's module
    // beside the executable (in the build), else in the installed layout's
    // folder of the desktop's libraries (cmake/Install.cmake).
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& Path() const { return path_; }
    // Loads the package when it is not loaded yet, then calls its IniProc,
    // which returns when the module's screen has closed (or at once when it
    // does not open). Errors (the package cannot be loaded, has no IniProc,
    // or IniProc raises) reach the caller.
    void Enter();
    // The same through IniProcFiltro: the screen opens at company and IE.
    // A package without that entry raises Exception saying so.
    void EnterAt(const std::string& company, const std::string& ie);
    // Unloads the package, destroying what the application holds of it.
    void Unload();

private:
    void Load();

    std::filesystem::path path_;
    std::optional<TPackageHandle> handle_;
    void (*iniProc_)() = nullptr;
    void (*iniProcFiltro_)(const char*, const char*) = nullptr;
};

}  // namespace host
