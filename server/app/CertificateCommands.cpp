// add-, list- and remove-certificate: the companies' A1 certificates, with
// which the server asks the authority's web services for their notes.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "CommandAudit.h"
#include "Commands.h"
#include "TextTable.h"
#include "admin/PasswordInput.h"
#include "certs/TCertificateKeeper.h"
#include "contract/ServerMessages.h"
#include "log/Log.h"
#include "rpc/RpcLog.h"
#include "store/Cnpj.h"
#include "store/DateText.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

// Shared by the three commands and WarnOfEndingCertificates, each of which fills just the fields
// it needs. An empty Folder means the default folder, and an empty Cnpj means no particular
// establishment was asked for.
struct TCertificateOptions {
    std::string Db, Folder, Pfx, Cnpj, Id;
    std::string TimeZone = kDefaultTimeZone;
};

TCertificateKeeper KeeperOf(const TCertificateOptions& options) {
    return TCertificateKeeper(CertificateFolderOf(options.Db, options.Folder));
}

// Opened as binary so that the bytes reach OpenPfx unchanged. An empty file gives an empty string,
// not a refusal here.
std::string ReadPfx(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Refusal<TServerText::FileUnreadable>(path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The establishments a certificate may speak for: those of its CNPJ's base.
std::vector<TEstablishment> ServedBy(const TA1Facts& facts, const std::vector<TEstablishment>& establishments) {
    std::vector<TEstablishment> served;
    // Comparing the first eight characters lets a certificate of 12345678000195 serve
    // 12345678000276 too, since both have the base 12345678.
    for (const TEstablishment& one : establishments)
        if (one.Cnpj.compare(0, 8, facts.Cnpj, 0, 8) == 0) served.push_back(one);
    return served;
}

std::string Named(const std::vector<TEstablishment>& establishments) {
    std::string names;
    for (const TEstablishment& one : establishments)
        names += (names.empty() ? "" : ", ") + one.Cnpj + " (empresa " + one.Company + ", IE " + one.Ie + ")";
    return names.empty() ? "nenhum" : names;
}

// Empty for a certificate far from its end.
std::string WarningOf(const TA1Facts& facts, TDateTime now) {
    // The very moment of NotAfter already counts as expired, as it does in AddCertificate; the two
    // comparisons must stay alike.
    if (facts.NotAfter <= now) return "vencido em " + FormatDateTime(facts.NotAfter) + ": não é usado";
    // The warning days are turned into milliseconds and taken off the end. Were the constant 30, a
    // certificate ending on 31 March would be warned of from the same time on 1 March.
    const TDateTime warnFrom =
        TDateTime::FromUnixMilliseconds(facts.NotAfter.UnixMilliseconds() - kCertificateWarningDays * 86'400'000LL);
    if (now >= warnFrom) return "vence em " + FormatDateTime(facts.NotAfter) + ": renove-o";
    return "";
}

// Returns quietly when the certificate may be kept and throws otherwise. With a CNPJ asked for,
// that one must be valid, known to the store and of the certificate's base; without one, it is
// enough that the certificate serves some establishment.
void CheckServes(const TA1Facts& facts, const std::vector<TEstablishment>& establishments, const std::string& forCnpj) {
    if (!forCnpj.empty()) {
        // The normalized form, not the text as typed, is what gets checked, looked up and named in
        // the refusals.
        const std::string cnpj = NormalizedCnpj(forCnpj);
        if (const auto problem = CnpjProblem(cnpj)) throw EServerError(*problem);
        const bool known = std::any_of(establishments.begin(), establishments.end(),
                                       [&](const TEstablishment& one) { return one.Cnpj == cnpj; });
        if (!known) throw Refusal<TServerText::CnpjNoEstablishment>(cnpj);
        // An establishment the store knows may still belong to another company: with a certificate
        // of base 12345678, a known establishment of base 87654321 passes the lookup above and is
        // refused here.
        if (cnpj.compare(0, 8, facts.Cnpj, 0, 8) != 0)
            throw Refusal<TServerText::CertificateOtherCompany>(facts.Cnpj, cnpj);
        return;
    }
    if (ServedBy(facts, establishments).empty()) throw Refusal<TServerText::CertificateServesNone>(facts.Cnpj);
}

// The checks come before Keep, so a wrong password, an expired certificate or one that serves
// nobody here ends the command with nothing kept and no audit line.
void AddCertificate(const TCertificateOptions& options) {
    const TSystemClock clock(options.TimeZone);
    TStore store({options.Db, false});
    const std::vector<TEstablishment> establishments = store.Establishments();
    std::string password = ReadPassword("Senha do arquivo " + options.Pfx + ": ");
    const TOpenedA1 opened = OpenPfx(ReadPfx(options.Pfx), password, options.Pfx);
    std::fill(password.begin(), password.end(), '\0');
    const TA1Facts& facts = opened.Facts;
    // Read once, so that the refusal just below and the warning at the end judge the certificate
    // by the same moment.
    const TDateTime now = clock.Now();
    if (facts.NotAfter <= now)
        throw Refusal<TServerText::CertificateExpired>(facts.Subject, FormatDateTime(facts.NotAfter));
    CheckServes(facts, establishments, options.Cnpj);
    TCertificateKeeper keeper = KeeperOf(options);
    keeper.Keep(opened);
    // One text for both the audit line and the terminal. The subject comes from inside the
    // certificate file, so it goes through Escaped first.
    const std::string what = "certificado " + facts.Id + " (" + Escaped(facts.Subject) + ", CNPJ " + facts.Cnpj +
                             ", válido até " + FormatDateTime(facts.NotAfter) + ")";
    // Comes after Keep, so that the trail does not name a certificate that could not be kept.
    AuditCommand(store, what + " guardado em " + keeper.Folder().string());
    std::cout << what << " guardado; serve: " << Named(ServedBy(facts, establishments)) << std::endl;
    // An expired certificate was refused above against the same moment, so the text here can only
    // be the one for a certificate close to its end.
    if (const std::string warning = WarningOf(facts, now); !warning.empty())
        std::cout << "atenção: o certificado " << warning << std::endl;
}

void ListCertificates(const TCertificateOptions& options) {
    const TSystemClock clock(options.TimeZone);
    TStore store({options.Db, false});
    const std::vector<TEstablishment> establishments = store.Establishments();
    // One moment for the whole list, so that its rows are judged alike however long the folder
    // takes to read.
    const TDateTime now = clock.Now();
    TTextTable table({"Identificador", "CNPJ", "Válido de", "Válido até", "Aviso", "Estabelecimentos", "Titular"});
    for (const TA1Facts& facts : KeeperOf(options).Kept()) {
        const std::string warning = WarningOf(facts, now);
        table.Add({facts.Id, facts.Cnpj, FormatDateTime(facts.NotBefore), FormatDateTime(facts.NotAfter),
                   warning.empty() ? "-" : warning, Named(ServedBy(facts, establishments)), facts.Subject});
    }
    table.Print(std::cout, "nenhum certificado guardado");
}

void RemoveCertificate(const TCertificateOptions& options) {
    TStore store({options.Db, false});
    TCertificateKeeper keeper = KeeperOf(options);
    // A false from Remove becomes a refusal, so the audit line and the message below are reached
    // only after a removal. The id is whatever was typed, hence Escaped in the refusal.
    if (!keeper.Remove(options.Id)) throw Refusal<TServerText::CertificateUnknownId>(Escaped(options.Id));
    AuditCommand(store, "certificado " + options.Id + " removido de " + keeper.Folder().string());
    std::cout << "certificado " << options.Id << " removido" << std::endl;
}

// CLI11 keeps references to the fields of options and fills them while parsing, so options must
// outlive this call; the callers hold it in a shared pointer that the command's callback copies.
CLI::App* AddCertificateCommand(CLI::App& app, const char* name, const char* description,
                                TCertificateOptions& options) {
    auto* command = AddDatabaseCommand(app, name, description, options.Db);
    AddCertificateFolderOption(*command, options.Folder);
    return command;
}

}  // namespace

// Uses the same folder rule and the same warning text as list-certificates, but writes to the log
// and takes the moment from its caller.
void WarnOfEndingCertificates(const std::string& db, const std::string& folder, TDateTime now) {
    TCertificateOptions options;
    options.Db = db;
    options.Folder = folder;
    // Serving the screen does not depend on the certificates: a folder that
    // cannot be read is said, and the server goes on.
    try {
        // A certificate far from its end gives an empty warning and so no log line.
        for (const TA1Facts& facts : KeeperOf(options).Kept())
            if (const std::string warning = WarningOf(facts, now); !warning.empty())
                LogWarning("o certificado " + facts.Id + " (" + Escaped(facts.Subject) + ", CNPJ " + facts.Cnpj + ") " +
                           warning);
    } catch (const EServerError& e) {
        // Only EServerError, and what derives from it, ends here; another kind of exception still
        // reaches the caller.
        LogError(e.what());
    }
}

// The commands and WarnOfEndingCertificates both find the folder through this function, so that
// certificates kept by one are seen by the other.
std::filesystem::path CertificateFolderOf(const std::string& db, const std::string& folder) {
    return folder.empty() ? DefaultCertificateFolder(db) : std::filesystem::path(folder);
}

// The option shows no captured default: the folder depends on the database, which is not known
// when options are declared. It stays empty unless given, and CertificateFolderOf settles it
// later.
void AddCertificateFolderOption(CLI::App& command, std::string& folder) {
    command
        .add_option("--certificates", folder,
                    "a pasta dos certificados A1 (padrão: certificados, ao lado do arquivo SQLite; com PostgreSQL, "
                    "/var/lib/pendencias/certificados)")
        ->type_name("PASTA");
}

// Each command gets its own options object, so that defaults and parsed values of one do not reach
// another. The callbacks copy the pointers, which keeps the objects alive after this function
// returns.
void AddCertificateCommands(CLI::App& app) {
    auto add = std::make_shared<TCertificateOptions>();
    auto* addCommand = AddCertificateCommand(
        app, "add-certificate",
        "guarda o certificado A1 (.pfx) de uma empresa; a senha do arquivo vem do terminal, sem eco, ou da primeira "
        "linha da entrada padrão",
        *add);
    addCommand->add_option("--pfx", add->Pfx, "o arquivo PKCS#12 (.pfx ou .p12)")->required()->type_name("ARQUIVO");
    addCommand->add_option("--cnpj", add->Cnpj,
                           "o estabelecimento que o certificado deve servir (padrão: os da raiz do seu CNPJ)");
    // The default shown in the help is the field's initial value. A name that KnownTimeZone
    // rejects stops the parsing, so the callback does not run with it.
    addCommand->add_option("--time-zone", add->TimeZone, "o fuso horário das datas")
        ->capture_default_str()
        ->check(KnownTimeZone());
    addCommand->callback([add] { AddCertificate(*add); });

    auto list = std::make_shared<TCertificateOptions>();
    auto* listCommand =
        AddCertificateCommand(app, "list-certificates",
                              "lista os certificados guardados, sua validade e os estabelecimentos que servem", *list);
    listCommand->add_option("--time-zone", list->TimeZone, "o fuso horário das datas")
        ->capture_default_str()
        ->check(KnownTimeZone());
    listCommand->callback([list] { ListCertificates(*list); });

    // No time zone here: removing a certificate prints no dates and needs no clock.
    auto remove = std::make_shared<TCertificateOptions>();
    auto* removeCommand = AddCertificateCommand(app, "remove-certificate", "remove um certificado guardado", *remove);
    removeCommand->add_option("--id", remove->Id, "o identificador que list-certificates mostra")->required();
    removeCommand->callback([remove] { RemoveCertificate(*remove); });
}

}  // namespace server
