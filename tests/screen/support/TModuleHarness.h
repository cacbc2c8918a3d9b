#pragma once
// Drives the module as the host does: loads the built package, calls its
// IniProc, with the scripted user as the user interface, against an
// in-process server on a loopback port that records every call.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FilterPacket.h"
#include "PendingListPacket.h"
#include "TFakeAuthenticator.h"
#include "TRecordingServerObject.h"
#include "TScriptedUser.h"
#include "component/TComponent.h"
#include "package/Package.h"
#include "rpc/TRpcServer.h"
#include "ui/TForm.h"

// The closing date the scripted filter rows carry.
TDateTime SomeClosingDate();

class TModuleHarness {
public:
    // Starts the server and logs the operator in; loads the package. The
    // server serves the recording stand-in and the fake authenticator, or
    // the ones given (which must outlive the harness).
    TModuleHarness();
    TModuleHarness(server::TServerObject& object, server::TAuthenticator& authenticator);
    // Unloads the package, stops the server.
    ~TModuleHarness();

    TRecordingServerObject& Server() { return object_; }
    TFakeAuthenticator& Authenticator() { return authenticator_; }
    TScriptedUser& User() { return *user_; }
    std::uint16_t Port() const { return rpc_->Port(); }

    void Load();
    void Unload();
    bool Loaded() const { return package_.has_value(); }
    void* PackageLibrary() const { return package_->Library; }
    // The host's entry into the module.
    void IniProc();
    // The host's entry at one company and IE.
    void IniProcFiltro(const char* company, const char* ie);

    // The unit's module-level items.
    bool boCriado() const { return *Symbol<bool>("boCriado"); }
    bool boMostraTela() const { return *Symbol<bool>("boMostraTela"); }
    bool boAberturaTela() const { return *Symbol<bool>("boAberturaTela"); }
    // The screen frmPendencia refers to, or nullptr.
    TForm* Form() const;
    TForm& MainForm() const { return *mainForm_; }

    // A component of the screen, of class T; fails the test when missing.
    template <class T>
    T& Find(const std::string& name) const {
        TComponent* component = Form() ? Form()->FindComponent(name) : nullptr;
        T* typed = dynamic_cast<T*>(component);
        if (!typed) throw std::runtime_error("the screen has no " + name + " of the expected class");
        return *typed;
    }

    // A server that lets the screen open and answers with these tables.
    void ScriptOpening(const std::vector<TFilterRow>& filtro, const std::vector<TPendingRow>& pendencias);
    // The typical opening: two companies, three IEs, two pending notes.
    static std::vector<TFilterRow> TypicalFiltro();

private:
    template <class T>
    T* Symbol(const char* name) const {
        return static_cast<T*>(PackageSymbol(name));
    }
    void* PackageSymbol(const char* name) const;

    TRecordingServerObject object_;
    TFakeAuthenticator authenticator_;
    std::unique_ptr<server::TRpcServer> rpc_;
    std::thread serving_;
    std::unique_ptr<TScriptedUser> user_;
    TForm* mainForm_ = nullptr;
    std::optional<TPackageHandle> package_;
};
