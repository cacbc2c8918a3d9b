// The store's settings, companies, state registrations and operators.
#include "ClosingRule.h"
#include "DateText.h"
#include "FieldRules.h"
#include "IeComparison.h"
#include "TStore.h"
#include "contract/EServerError.h"

namespace server {

namespace {

constexpr const char* kPasswordIterations = "password_iterations";

template <std::size_t N>
std::string ToHex(const std::array<std::uint8_t, N>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The schema's CHECKs guarantee the length and the digits.
template <std::size_t N>
std::array<std::uint8_t, N> FromHex(std::string_view text) {
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N && 2 * i + 1 < text.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    return bytes;
}

template <class... TArgs>
bool Exists(TSqliteConnection& db, const std::string& sql, const TArgs&... args) {
    return db.Query(sql, args...).Step();
}

void CheckCompanyRegistered(TSqliteConnection& db, std::string_view code) {
    if (!Exists(db, "SELECT 1 FROM companies WHERE code = ?1", code))
        throw EServerError("company " + Quoted(code) + " is not registered");
}

}  // namespace

int TStore::PasswordIterations() {
    int iterations = kDefaultPasswordIterations;
    Read([&](TSqliteConnection& db) {
        auto query = db.Query("SELECT value FROM settings WHERE name = ?1", kPasswordIterations);
        if (query.Step()) iterations = static_cast<int>(query.Integer(0));
    });
    return iterations;
}

void TStore::SetPasswordIterations(int iterations) {
    if (iterations < kMinPasswordIterations)
        throw EServerError("password iterations " + std::to_string(iterations) + " below the minimum of " +
                           std::to_string(kMinPasswordIterations));
    Write([&](TSqliteConnection& db) {
        db.Run(
            "INSERT INTO settings (name, value) VALUES (?1, ?2) "
            "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
            kPasswordIterations, iterations);
    });
}

void TStore::AddCompany(const TCompany& company) {
    CheckCompanyCode(company.Code);
    CheckText("nome da empresa", company.Name, kCompanyNameMax);
    Write([&](TSqliteConnection& db) {
        if (Exists(db, "SELECT 1 FROM companies WHERE code = ?1", company.Code))
            throw EServerError("company " + Quoted(company.Code) + " already exists");
        db.Run("INSERT INTO companies (code, name) VALUES (?1, ?2)", company.Code, company.Name);
    });
}

void TStore::AddStateRegistration(const TStateRegistration& registration) {
    CheckCompanyCode(registration.Company);
    CheckText("IE", registration.Ie, kIeMax);
    if (registration.ClosingDay < kMinClosingDay || registration.ClosingDay > kMaxClosingDay)
        throw EServerError("closing day " + std::to_string(registration.ClosingDay) +
                           " is not a day of the month (1-31)");
    Write([&](TSqliteConnection& db) {
        CheckCompanyRegistered(db, registration.Company);
        if (Exists(db, "SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", registration.Company,
                   registration.Ie))
            throw EServerError("company " + Quoted(registration.Company) + " already has IE " +
                               Quoted(registration.Ie));
        if (const auto same = RegisteredIes(db, registration.Company, registration.Ie); !same.empty())
            throw EServerError("a empresa " + Quoted(registration.Company) + " já tem a IE " + Quoted(same.front()) +
                               ", a mesma que " + Quoted(registration.Ie) + " sem pontuação");
        db.Run("INSERT INTO state_registrations (company, ie, closing_day, closing_date) VALUES (?1, ?2, ?3, ?4)",
               registration.Company, registration.Ie, registration.ClosingDay, FormatDate(registration.ClosingDate));
    });
}

bool TStore::HasCompanies() {
    bool any = false;
    Read([&](TSqliteConnection& db) { any = db.Query("SELECT 1 FROM companies LIMIT 1").Step(); });
    return any;
}

void TStore::AddOperator(const TOperatorRecord& record) {
    CheckText("login", record.Login, kLoginMax);
    if (record.Password.Iterations <= 0)
        throw EServerError("operator " + Quoted(record.Login) + " has no password hash");
    Write([&](TSqliteConnection& db) {
        if (Exists(db, "SELECT 1 FROM operators WHERE login = ?1", record.Login))
            throw EServerError("operator " + Quoted(record.Login) + " already exists");
        db.Run(
            "INSERT INTO operators (login, password_kdf, password_iterations, password_salt, password_hash, "
            "may_open_screen, may_conclude) VALUES (?1, 'pbkdf2-hmac-sha256', ?2, ?3, ?4, ?5, ?6)",
            record.Login, record.Password.Iterations, ToHex(record.Password.Salt), ToHex(record.Password.Hash),
            record.MayOpenScreen, record.MayConclude);
    });
}

std::optional<TOperatorRecord> TStore::FindOperator(std::string_view login) {
    std::optional<TOperatorRecord> found;
    Read([&](TSqliteConnection& db) {
        auto query = db.Query(
            "SELECT password_iterations, password_salt, password_hash, may_open_screen, "
            "may_conclude FROM operators WHERE login = ?1",
            login);
        if (!query.Step()) return;
        TOperatorRecord record;
        record.Login = login;
        record.Password.Iterations = static_cast<int>(query.Integer(0));
        record.Password.Salt = FromHex<16>(query.Text(1));
        record.Password.Hash = FromHex<32>(query.Text(2));
        record.MayOpenScreen = query.Integer(3) != 0;
        record.MayConclude = query.Integer(4) != 0;
        found = std::move(record);
    });
    return found;
}

}  // namespace server
