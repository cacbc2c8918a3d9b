/*
 * Runs a server, a client session and the built package in one process, so that a test can drive
 * the module through its exported symbols. The constructor starts the server thread, creates the
 * main form, fills the session and only then loads the package; the destructor unloads the package
 * first, then removes the form and stops the server. Entry points and module variables are looked
 * up by name in the loaded library, which throws when no package is loaded.
 */
#include "TModuleHarness.h"

#include <dlfcn.h>

#include "framework/TClientSession.h"
#include "ui/TApplication.h"

TDateTime SomeClosingDate() { return TDateTime::EncodeDate(2024, 6, 20); }

namespace {

server::TRpcServerConfig LoopbackConfig() {
    server::TRpcServerConfig config;
    config.Threads = 2;
    config.PlainTcp = true;
    // Tests never wait this long; a hang ends as a clear error instead.
    config.HandshakeTimeout = std::chrono::milliseconds(5000);
    return config;
}

}  // namespace

// Only references are passed on here. Both members are declared before rpc_, so they are
// constructed by the time the server is created with them.
TModuleHarness::TModuleHarness() : TModuleHarness(object_, authenticator_) {}

TModuleHarness::TModuleHarness(server::TServerObject& object, server::TAuthenticator& authenticator)
    : rpc_(std::make_unique<server::TRpcServer>(LoopbackConfig(), authenticator,
                                                std::vector<server::TServerObject*>{&object})),
      user_(std::make_unique<TScriptedUser>()) {
    serving_ = std::thread([this] { rpc_->Run(); });
    // The host's main window, over which the screens show their progress.
    Application->CreateForm(mainForm_);
    mainForm_->SetName("frmPrincipal");
    Application->SetMainForm(mainForm_);
    TClientSession& session = TClientSession::Instance();
    session.SetLogin(TFakeAuthenticator::kLogin);
    session.SetPassword(TFakeAuthenticator::kPassword);
    session.SetServers(TServerList({{"127.0.0.1", rpc_->Port()}}, TServerTrust::Plain()));
    Load();
}

TModuleHarness::~TModuleHarness() {
    // A test may have unloaded the package itself. Otherwise it has to go while the main form and
    // the server still exist.
    if (Loaded()) Unload();
    Application->SetMainForm(nullptr);
    delete mainForm_;
    rpc_->Stop();
    // Stop makes Run return, so the join can finish; destroying a thread that is still joinable
    // would end the process.
    serving_.join();
    TClientSession::Instance().Clear();
}

void TModuleHarness::Load() { package_ = LoadPackage(PM_PACKAGE_PATH); }

void TModuleHarness::Unload() {
    // The handle is copied out first, so Loaded() already says false while the package is being
    // taken down.
    TPackageHandle handle = *package_;
    package_.reset();
    UnloadPackage(handle);
}

void TModuleHarness::IniProc() {
    auto entry = reinterpret_cast<void (*)()>(PackageSymbol("IniProc"));
    entry();
}

void* TModuleHarness::PackageSymbol(const char* name) const {
    if (!package_) throw std::runtime_error(std::string("no package loaded to find ") + name);
    void* symbol = dlsym(package_->Library, name);
    if (!symbol) throw std::runtime_error(std::string("the package exports no ") + name);
    return symbol;
}

TForm* TModuleHarness::Form() const {
    // frmPendencia refers to the screen; the application owns it by the name
    // its layout gives.
    if (*Symbol<void*>("frmPendencia") == nullptr) return nullptr;
    return dynamic_cast<TForm*>(Application->FindComponent("frmPendencia"));
}

// Scripts the harness's own recording object, so it has no effect when the harness was built with
// another server object.
void TModuleHarness::ScriptOpening(const std::vector<TFilterRow>& filtro, const std::vector<TPendingRow>& pendencias) {
    object_.Answer("getAbreTela", true);
    object_.Answer("AtualizaDatasPendencias", Variant());
    object_.Answer("getFiltroPendencia", FilterPacket(filtro));
    object_.Answer("getPendencias", PendingListPacket(pendencias));
}

std::vector<TFilterRow> TModuleHarness::TypicalFiltro() {
    return {{SomeClosingDate(), "01", "Empresa Um", "111111111"},
            {SomeClosingDate(), "01", "Empresa Um", "222222222"},
            {TDateTime::EncodeDate(2024, 6, 21), "02", "Empresa Dois", "333333333"}};
}
