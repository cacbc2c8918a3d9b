// The store's operators: their records for the authenticator, and the admin
// commands' reads and changes.
#include "FieldRules.h"
#include "TStore.h"
#include "contract/EServerError.h"
#include "core/Utf8.h"

namespace server {

namespace {

// Writes each byte as two lowercase digits, the high half first, so the byte 175 becomes "af" and
// N bytes give 2 * N characters. The lowercase matters: HexDigit reads no other letters, and
// ReplacePasswordHash compares these texts with the stored ones.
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

// Takes only 0-9 and a-f: 'c' gives 99 - 97 + 10 = 12, while a capital 'A' would give -22.
int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The schema's CHECKs guarantee the length and the digits.
template <std::size_t N>
std::array<std::uint8_t, N> FromHex(std::string_view text) {
    std::array<std::uint8_t, N> bytes{};
    // Stops at N bytes or at the last whole pair, whichever comes first, so a shorter text is not
    // read past its end and leaves the remaining bytes zero.
    for (std::size_t i = 0; i < N && 2 * i + 1 < text.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    return bytes;
}

// An iteration count of zero or less marks a missing password hash; the salt and hash bytes are
// not looked at. Callers run this before Write, so a refusal comes before any statement.
void CheckHash(std::string_view login, const TPasswordHash& password) {
    if (password.Iterations <= 0) throw EServerError("o operador " + Quoted(login) + " está sem hash de senha");
}

// Ends in a space so that a caller can append its own WHERE or ORDER BY. The count is a subquery,
// so an operator without conclusions still has a row, with 0. SummaryRow reads the columns by
// position, so the two have to change together.
const std::string kSummaries =
    "SELECT login, may_open_screen, may_conclude, enabled, password_iterations, "
    "(SELECT count(*) FROM conclusions c WHERE c.operator = o.login), may_manifest FROM operators o ";

TOperatorSummary SummaryRow(const TStoreQuery& row) {
    return {std::string(row.Text(0)),         row.Integer(1) != 0, row.Integer(2) != 0, row.Integer(3) != 0,
            static_cast<int>(row.Integer(4)), row.Integer(5),      row.Integer(6) != 0};
}

// Works on the caller's connection, so ChangeOperator and RemoveOperator look the operator up
// inside the same Write that changes it.
TOperatorSummary FindSummary(TStoreConnection& db, std::string_view login) {
    auto query = db.Query(kSummaries + "WHERE login = ?1", login);
    if (!query.Step()) throw EServerError("o operador " + Quoted(login) + " não existe");
    return SummaryRow(query);
}

}  // namespace

void TStore::AddOperator(const TOperatorRecord& record) {
    CheckText("login", record.Login, kLoginMax);
    CheckHash(record.Login, record.Password);
    Write([&](TStoreConnection& db) {
        if (db.Query("SELECT 1 FROM operators WHERE login = ?1", record.Login).Step())
            throw EServerError("o operador " + Quoted(record.Login) + " já existe");
        db.Run(
            "INSERT INTO operators (login, password_kdf, password_iterations, password_salt, password_hash, "
            "may_open_screen, may_conclude, enabled, may_manifest) VALUES (?1, 'pbkdf2-hmac-sha256', ?2, ?3, ?4, ?5, "
            "?6, ?7, ?8)",
            record.Login, record.Password.Iterations, ToHex(record.Password.Salt), ToHex(record.Password.Hash),
            record.MayOpenScreen, record.MayConclude, record.Enabled, record.MayManifest);
    });
}

// A login that no operator's can be (not UTF-8, or holding a NUL, which
// PostgreSQL keeps in no text) names none, on either engine, without asking.
std::optional<TOperatorRecord> TStore::FindOperator(std::string_view login) {
    std::optional<TOperatorRecord> found;
    if (Utf8::FirstInvalidOffset(login) || login.find('\0') != std::string_view::npos) return found;
    Read([&](TStoreConnection& db) {
        auto query = db.Query(
            "SELECT password_iterations, password_salt, password_hash, may_open_screen, "
            "may_conclude, enabled, may_manifest FROM operators WHERE login = ?1",
            login);
        // Leaves only the lambda; found stays empty and the caller gets no record.
        if (!query.Step()) return;
        TOperatorRecord record;
        record.Login = login;
        record.Password.Iterations = static_cast<int>(query.Integer(0));
        record.Password.Salt = FromHex<16>(query.Text(1));
        record.Password.Hash = FromHex<32>(query.Text(2));
        record.MayOpenScreen = query.Integer(3) != 0;
        record.MayConclude = query.Integer(4) != 0;
        // The query does not filter on this flag, so a disabled operator is found too and the
        // caller has to look at it.
        record.Enabled = query.Integer(5) != 0;
        record.MayManifest = query.Integer(6) != 0;
        found = std::move(record);
    });
    return found;
}

// Replaces the hash only while the stored iterations, salt and hash still equal kept. If another
// change came first, the WHERE matches no row and the newer password stays; that case, like an
// unknown login, is not reported to the caller.
void TStore::ReplacePasswordHash(std::string_view login, const TPasswordHash& kept, const TPasswordHash& replacement) {
    CheckHash(login, replacement);
    Write([&](TStoreConnection& db) {
        db.Run(
            "UPDATE operators SET password_iterations = ?2, password_salt = ?3, password_hash = ?4 WHERE login = ?1 "
            "AND password_iterations = ?5 AND password_salt = ?6 AND password_hash = ?7",
            login, replacement.Iterations, ToHex(replacement.Salt), ToHex(replacement.Hash), kept.Iterations,
            ToHex(kept.Salt), ToHex(kept.Hash));
    });
}

std::vector<TOperatorSummary> TStore::Operators() {
    std::vector<TOperatorSummary> operators;
    Read([&](TStoreConnection& db) {
        auto query = db.Query(kSummaries + "ORDER BY login");
        while (query.Step()) operators.push_back(SummaryRow(query));
    });
    return operators;
}

TOperatorSummary TStore::Operator(std::string_view login) {
    TOperatorSummary summary;
    Read([&](TStoreConnection& db) { summary = FindSummary(db, login); });
    return summary;
}

// Returns the operator as it was before the change. A field left unset in change is written back
// with the value just read: with only Enabled given, the three permissions keep theirs.
TOperatorSummary TStore::ChangeOperator(std::string_view login, const TOperatorChange& change) {
    if (change.Password) CheckHash(login, *change.Password);
    TOperatorSummary before;
    Write([&](TStoreConnection& db) {
        before = FindSummary(db, login);
        db.Run(
            "UPDATE operators SET may_open_screen = ?2, may_conclude = ?3, enabled = ?4, may_manifest = ?5 WHERE "
            "login = ?1",
            login, change.MayOpenScreen.value_or(before.MayOpenScreen), change.MayConclude.value_or(before.MayConclude),
            change.Enabled.value_or(before.Enabled), change.MayManifest.value_or(before.MayManifest));
        // Needs a statement of its own because the summary carries no salt or hash to write back
        // when no password is given.
        if (change.Password)
            db.Run(
                "UPDATE operators SET password_iterations = ?2, password_salt = ?3, password_hash = ?4 WHERE login = "
                "?1",
                login, change.Password->Iterations, ToHex(change.Password->Salt), ToHex(change.Password->Hash));
    });
    return before;
}

void TStore::RemoveOperator(std::string_view login) {
    Write([&](TStoreConnection& db) {
        const TOperatorSummary found = FindSummary(db, login);
        // The count covers the conclusions whose operator is this login, so the delete below runs
        // only when it is 0.
        if (found.Conclusions > 0)
            throw EServerError("o operador " + Quoted(login) + " fez " + std::to_string(found.Conclusions) +
                               " conclusão(ões) do histórico, que nunca se apaga; desative-o em vez de removê-lo "
                               "(change-operator --disable)");
        db.Run("DELETE FROM operators WHERE login = ?1", login);
    });
}

}  // namespace server
