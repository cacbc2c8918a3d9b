/*
 * Fills an empty store with a demonstration: one operator, three companies, their state
 * registrations and 64 invented notes. SeedDemo checks that the store can take it, adds the
 * operator, companies and registrations, and imports last the notes that refer to them. The notes
 * draw on one generator with a fixed seed, so adding, removing or moving a draw changes what
 * follows it.
 */
#include "DemoSeed.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "auth/PasswordHashing.h"
#include "contract/EServerError.h"
#include "store/AccessKey.h"
#include "store/Cnpj.h"
#include "store/FieldRules.h"
#include "store/TStore.h"

namespace server {

namespace {

// The lengths matter: AccessKey joins State and CnpjBase as they stand, so they must have 2 and 12
// characters for the key to reach its 44.
struct TIssuer {
    const char* Name;
    const char* CnpjBase;  // 12 characters; letters where the alphanumeric CNPJ allows them
    const char* State;     // the IBGE code of the issuer's state
};

const TIssuer kIssuers[] = {
    {"Atacadão Paulista de Alimentos Ltda", "043012450001", "35"},
    {"Transportes Rodoviários Bandeirantes S.A.", "612984370001", "35"},
    {"Cooperativa Agroindustrial do Vale do Paranapanema", "790158330001", "41"},
    {"Siderúrgica Minas Gerais S.A.", "170123450003", "31"},
    {"Papelaria e Informática Ipiranga Ltda ME", "10AB3C4D0001", "35"},
    {"Laticínios São João da Serra Ltda", "223344550002", "31"},
    {"Química Fina do Nordeste Indústria e Comércio Ltda", "X7K2M9P40001", "29"},
    {"Embalagens Plásticas Guarulhos Eireli", "556677880001", "35"},
    {"Distribuidora de Combustíveis Rio Grande Ltda", "881122330004", "43"},
    {"Móveis e Decorações Serra Gaúcha Indústria Ltda", "334455660001", "43"},
};

// Company must be one of the codes in kCompanies; Notes is how many notes DemoNotes makes for the
// pair.
struct TDemoIe {
    const char* Company;
    const char* Ie;
    int Notes;
};

const TDemoIe kIes[] = {
    {"01", "110042490114", 14}, {"01", "110042490122", 6}, {"02", "0623079040081", 22},
    {"02", "0623079040162", 3}, {"03", "9044016688", 11},  {"03", "9044016769", 8},
};

// Each company its own limit for manifestations: with notes of up to 40 days,
// the 45 days of 02 leave some of its notes within 10 days of their limit.
const TCompany kCompanies[] = {
    {"01", "Distribuidora Aurora Ltda", kDefaultManifestationDays},
    {"02", "Comércio de Alimentos Serra Azul S.A.", 45},
    {"03", "Indústria Metalúrgica Vale do Aço Ltda", 60},
};

// Drawn one digit at a time as text, so leading zeros are kept and the length is exactly count.
std::string Digits(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
}

// The parts add up to 44 characters: state 2, year and month 4, CNPJ 12 + 2 check digits, "55",
// "001" with the number padded to 9, "1", 8 random digits and the final check digit. State 35 in
// month 4 of year 2031 starts the key with 353104.
std::string AccessKey(std::mt19937& random, const TIssuer& issuer, TDateTime issued, int number) {
    const TDateTimeParts p = issued.Decode();
    char head[8];
    std::snprintf(head, sizeof head, "%s%02d%02d", issuer.State, p.Year % 100, p.Month);
    char serialAndNumber[16];
    std::snprintf(serialAndNumber, sizeof serialAndNumber, "001%09d", number);
    std::string key = head + std::string(issuer.CnpjBase) + CnpjCheckDigits(issuer.CnpjBase) + "55" + serialAndNumber +
                      "1" + Digits(random, 8);
    // Computed over the 43 characters before it, so it has to be added last.
    key += Mod11CheckDigit(key);
    return key;
}

// Within the last 40 days; one note in six at midnight, as notes typed
// without a time are.
TDateTime IssueMoment(std::mt19937& random, TDateTime today) {
    // Expects today at midnight. At least one whole day is taken off, so no note lies in the
    // future; the added time runs from 07:00:00 to 18:59:59.
    const std::int64_t day = 86'400'000;
    std::int64_t ms = today.UnixMilliseconds() - static_cast<std::int64_t>(1 + random() % 40) * day;
    if (random() % 6 != 0) ms += static_cast<std::int64_t>(7 * 3600 + random() % (12 * 3600)) * 1000;
    return TDateTime::FromUnixMilliseconds(ms);
}

// One note in seven without value, one with zero, the rest from a few reais
// to some hundred thousand.
std::optional<double> NoteValue(std::mt19937& random) {
    // Of 28 picks, 0 to 3 give no value and 4 gives zero.
    const unsigned pick = random() % 28;
    if (pick < 4) return std::nullopt;
    if (pick == 4) return 0.0;
    const double magnitude = std::pow(10.0, 1 + random() % 5);
    // Cut, not rounded, to whole cents: magnitude 100 with a draw of 1233 gives 100 * 1234 / 9000
    // = 13.711, so 13.71. The largest value is 100000.00.
    return static_cast<double>(static_cast<std::int64_t>(magnitude * (1 + random() % 9000) / 9000.0 * 100)) / 100.0;
}

// Mostly without manifestation yet, as notes awaiting conclusion are.
char Status(std::mt19937& random) {
    // Repetition sets the odds: 7 of 16 are '0' and 7 are the conclusive '1' to '3'. The - 1 below
    // keeps the string's terminator out of the draw.
    static const char spread[] = "0000000111223345";
    return spread[random() % (sizeof spread - 1)];
}

char Situation(std::mt19937& random) {
    static const char spread[] = "00000011223344560";
    return spread[random() % (sizeof spread - 1)];
}

std::vector<TReceivedNote> DemoNotes(TDateTime today) {
    std::mt19937 random(47300);  // the same demo every day, but for its dates
    std::vector<TReceivedNote> notes;
    int number = 1000;
    for (const TDemoIe& ie : kIes)
        for (int i = 0; i < ie.Notes; ++i) {
            const TIssuer& issuer = kIssuers[random() % std::size(kIssuers)];
            const TDateTime issued = IssueMoment(random, today);
            // Braces evaluate their items from left to right, which fixes the order of the draws.
            // The number grows by 1 to 50 each time, so no two keys are equal.
            notes.push_back({ie.Company, ie.Ie, AccessKey(random, issuer, issued, number += 1 + random() % 50),
                             issuer.Name, issued, NoteValue(random), Status(random), Situation(random)});
        }
    return notes;
}

}  // namespace

// Only reads the store and throws at the first obstacle, so SeedDemo can refuse before it has
// written anything.
void CheckDemoPossible(TStore& store, const std::string& login) {
    if (store.HasCompanies())
        throw EServerError("o banco de dados " + store.Name() +
                           " já tem empresas; a demonstração precisa de um banco novo ou vazio");
    CheckText("login", login, kLoginMax);
    if (store.FindOperator(login)) throw EServerError("o operador " + Quoted(login) + " já existe");
}

TDemoSummary SeedDemo(TStore& store, TDateTime now, const std::string& login, const std::string& password) {
    CheckDemoPossible(store, login);
    // The time is dropped because IssueMoment counts its days and hours from midnight.
    const TDateTime today = now.DatePart();
    TDemoSummary summary;
    TOperatorRecord demo{login, HashPassword(password, store.PasswordIterations()), true, true};
    demo.MayManifest = true;
    store.AddOperator(demo);
    for (const TCompany& company : kCompanies) {
        store.AddCompany(company);
        ++summary.Companies;
    }
    for (const TDemoIe& ie : kIes) {
        store.AddStateRegistration({ie.Company, ie.Ie, today.Decode().Day, today});
        ++summary.StateRegistrations;
    }
    const auto notes = DemoNotes(today);
    // Only the first problem is reported, its index counted from 1: Index 0 is demo note 1.
    if (const auto outcome = store.ImportNotes(notes); !outcome.Problems.empty())
        throw EServerError("demo note " + std::to_string(outcome.Problems.front().Index + 1) + ": " +
                           outcome.Problems.front().Message);
    summary.Notes = static_cast<int>(notes.size());
    return summary;
}

}  // namespace server
