#pragma once
// What every test of the fetch starts from: certificates made in a folder of
// its own (the stand-in's, signed by one test authority; the company's A1,
// by another, which the stand-in trusts), the stand-in serving the
// distribution, the client set up for it with explicit settings (tpAmb 2,
// UF 35, the stand-in's address and CA, short timeouts), the ledger and the
// credentials in memory with one establishment, and a clock the test moves.
// The company's A1 carries its CNPJ as the authority's certificates do
// (tests/support TTestA1.h).
#include <fstream>
#include <sstream>

#include "TDistributionStandIn.h"
#include "TMemoryLedger.h"
#include "TTempDir.h"
#include "TTestA1.h"
#include "TTestCertificate.h"
#include "dfe/TCurlSoapTransport.h"
#include "dfe/TDistributionFetch.h"

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TNotice {
    server::ELogLevel Level;
    std::string Text;
};

struct TDfeTestBench {
    static constexpr const char* kCnpj = "11444777000161";

    TTempDir Dir{"pm-dfe-"};
    TTestAuthority Server = MakeCertificateSignedByAuthority(Dir.Path(), "authority");
    TTestA1Authority Icp{Dir.Path()};
    TTestA1 Company = Icp.Issue("company", CompanyOptions());
    server::TSchemaSet Schemas{PM_SCHEMA_DIR};
    TSoapStandIn StandIn{{Server.Server.Certificate, Server.Server.PrivateKey, Icp.CaFile()}};
    TDistributionStandIn Distribution{StandIn, Schemas};
    server::TDfeSettings Settings = MakeSettings();
    server::TCurlSoapTransport Transport{{Settings.CaBundle, Settings.ConnectTimeout, Settings.TotalTimeout}};
    server::TDistributionClient Client{Settings, Transport, Schemas};
    TMemoryLedger Ledger;
    TMemoryCredentials Credentials;
    TManualClock Clock;
    std::vector<TNotice> Notices;
    server::TDistributionFetch Fetch{Ledger,
                                     Credentials,
                                     Client,
                                     Schemas,
                                     Clock,
                                     server::TDfeEnvironment::Homologation,
                                     [this](server::ELogLevel level, const std::string& text) {
                                         Notices.push_back({level, text});
                                     }};

    TDfeTestBench() {
        Ledger.Held.push_back({kCnpj, "1", "111222333444"});
        Credentials.ByCnpj[kCnpj] = Credential();
    }

    static TTestA1Options CompanyOptions() {
        TTestA1Options options;
        options.Cnpj = kCnpj;
        return options;
    }

    server::TDfeSettings MakeSettings() const {
        server::TDfeSettings settings;
        settings.Environment = server::TDfeEnvironment::Homologation;
        settings.UfAutor = "35";
        settings.DistributionUrl = Distribution.Url();
        settings.CaBundle = Server.CaFile;
        settings.SchemaDir = PM_SCHEMA_DIR;
        settings.ConnectTimeout = std::chrono::seconds(2);
        settings.TotalTimeout = std::chrono::seconds(2);
        return settings;
    }

    server::TClientCredential Credential() const {
        server::TClientCredential credential;
        credential.CertificatePem = FileText(Company.Certificate);
        credential.KeyPem = FileText(Company.PrivateKey);
        credential.Subject = "CN=EMPRESA DE TESTE LTDA:11444777000161";
        credential.Cnpj = kCnpj;
        return credential;
    }

    // The notices at level or more severe.
    std::vector<std::string> NoticesFrom(server::ELogLevel level) const {
        std::vector<std::string> texts;
        for (const TNotice& notice : Notices)
            if (notice.Level <= level) texts.push_back(notice.Text);
        return texts;
    }
};
