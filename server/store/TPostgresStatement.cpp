/*
 * Runs a prepared statement through libpq and reads its rows one at a time. Bound values are kept
 * as texts until the first Step sends them; later Steps move through the results, first those
 * already taken into memory, then those still on the connection. The result that is not a row ends
 * the run: the connection is freed, and that result is checked for an error. Column readers work
 * on the current row only, and choose their decoding by the column type noted at the first row.
 */
#include "TPostgresStatement.h"

#include <endian.h>

#include <bit>
#include <charconv>
#include <cstring>

#include "EStoreError.h"

namespace server {

namespace {

// The types of the columns the store reads (PostgreSQL's pg_type OIDs, which
// never change).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701, kVarchar = 1043,
              kName = 19, kBpchar = 1042;

// Binary values come in network byte order, in exactly their size.
template <class T>
T BigEndian(std::string_view bytes) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if (bytes.size() != sizeof(T)) throw EStoreError("a binary value of " + std::to_string(bytes.size()) + " bytes");
    T value{};
    std::memcpy(&value, bytes.data(), sizeof value);
    // The swap is done on the unsigned type of the same width and the sign comes back with the
    // cast: the bytes FF FE give 0xFFFE, which as an int16 is -2.
    if constexpr (sizeof(T) == 2) return static_cast<T>(be16toh(static_cast<std::uint16_t>(value)));
    if constexpr (sizeof(T) == 4) return static_cast<T>(be32toh(static_cast<std::uint32_t>(value)));
    if constexpr (sizeof(T) == 8) return static_cast<T>(be64toh(static_cast<std::uint64_t>(value)));
}

}  // namespace

void TPostgresStatement::Set(int index, std::optional<std::string> value) {
    // Indexes count from 1. A gap is filled with nullopt, so binding 3 first makes three
    // parameters, the first two NULL until they are set.
    if (static_cast<std::size_t>(index) > parameters_.size()) parameters_.resize(static_cast<std::size_t>(index));
    parameters_[static_cast<std::size_t>(index - 1)] = std::move(value);
}

// libpq takes a text parameter as a C string, so a NUL would cut it short
// without a word: it is refused instead.
void TPostgresStatement::BindText(int index, std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        throw EStoreError("database " + connection_.Name() + ": parameter " + std::to_string(index) +
                          " holds a NUL character, which PostgreSQL keeps in no text (" + sql_.substr(0, 60) + ")");
    Set(index, std::string(text));
}

void TPostgresStatement::BindInteger(int index, std::int64_t value) { Set(index, std::to_string(value)); }

// The shortest text that reads back as the same double.
void TPostgresStatement::BindDouble(int index, double value) {
    // 32 characters are enough: the longest shortest form of a double takes 24.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Set(index, std::string(text, end));
}

void TPostgresStatement::BindNull(int index) { Set(index, std::nullopt); }

TPostgresStatement::~TPostgresStatement() { Finish(); }

void TPostgresStatement::Send() {
    std::vector<const char*> values;
    values.reserve(parameters_.size());
    // These pointers borrow from parameters_, which must stay unchanged until the send is over. A
    // null pointer means NULL, while an empty text is a pointer to an empty string.
    for (const auto& parameter : parameters_) values.push_back(parameter ? parameter->c_str() : nullptr);
    // Set before the send, so that a send that throws is not repeated by another Step; coming_ is
    // set only after it, so Finish then waits for no results.
    sent_ = true;
    connection_.SendPrepared(name_, values, sql_, *this);
    coming_ = true;
}

void TPostgresStatement::TakeTheRest() noexcept {
    // Results are queued in the order they arrive, the final one included, so an error among them
    // is raised only when Step reaches it.
    if (!coming_) return;
    while (PGresult* result = connection_.NextResult()) takenIn_.emplace_back(result);
    coming_ = false;
}

void TPostgresStatement::Finish() noexcept {
    if (coming_)
        while (PGresult* result = connection_.NextResult()) PQclear(result);
    coming_ = false;
    takenIn_.clear();
    // Also reached from the destructor of a statement that was never sent, and again after a
    // finished run, so StreamEnded is called more than once for one statement.
    connection_.StreamEnded(*this);
}

TPgResult TPostgresStatement::Next() {
    if (!takenIn_.empty()) {
        TPgResult result = std::move(takenIn_.front());
        takenIn_.pop_front();
        return result;
    }
    if (!coming_) return nullptr;
    return TPgResult(connection_.NextResult());
}

bool TPostgresStatement::Step() {
    if (!sent_) Send();
    onRow_ = false;
    if (done_) return false;
    TPgResult next = Next();
    // No result at all counts as a failure, and goes to Checked as a null pointer.
    const ExecStatusType status = next ? PQresultStatus(next.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) {
        if (types_.empty())
            for (int column = 0, columns = PQnfields(next.get()); column < columns; ++column)
                types_.push_back(PQftype(next.get(), column));
        result_ = std::move(next);
        onRow_ = true;
        return true;
    }
    done_ = true;
    // The connection is drained before Checked can throw. The final result is already out of the
    // queue, so clearing the queue does not lose it.
    Finish();
    result_ = connection_.Checked(next.release(), "running: " + sql_);
    return false;
}

int TPostgresStatement::Run() {
    if (Step())
        throw EStoreError("database " + connection_.Name() +
                          ": a statement that should yield no rows yielded one: " + sql_.substr(0, 60));
    // The count comes as text: "3" gives 3, and a command that has no count gives an empty text,
    // read as 0.
    const char* changed = PQcmdTuples(result_.get());
    return changed && *changed ? std::atoi(changed) : 0;
}

bool TPostgresStatement::IsNull(int column) const { return PQgetisnull(result_.get(), 0, column) != 0; }

std::string_view TPostgresStatement::Bytes(int column) const {
    // onRow_ is what tells a row from the final result, since result_ and types_ stay filled after
    // the last row.
    if (!onRow_ || column < 0 || static_cast<std::size_t>(column) >= types_.size())
        throw EStoreError("database " + connection_.Name() + ": no column " + std::to_string(column) +
                          " in the current row of: " + sql_.substr(0, 60));
    return {PQgetvalue(result_.get(), 0, column), static_cast<std::size_t>(PQgetlength(result_.get(), 0, column))};
}

void TPostgresStatement::FailColumn(int column, const char* wanted) const {
    throw EStoreError("database " + connection_.Name() + ": column " + std::to_string(column) + " (type " +
                      std::to_string(types_[static_cast<std::size_t>(column)]) + ") is read as " + wanted +
                      " in: " + sql_.substr(0, 60));
}

// A NULL reads as an empty text, 0 and 0.0, as SQLite reads it.
std::string_view TPostgresStatement::Text(int column) const {
    // Bytes goes first because it checks the row and the column, which IsNull and the index into
    // types_ do not. The view points into result_, so it ends when Step replaces that.
    const std::string_view bytes = Bytes(column);
    if (IsNull(column)) return {};
    const Oid type = types_[static_cast<std::size_t>(column)];
    if (type != kText && type != kVarchar && type != kName && type != kBpchar) FailColumn(column, "a text");
    return bytes;
}

std::int64_t TPostgresStatement::Integer(int column) const {
    const std::string_view bytes = Bytes(column);
    if (IsNull(column)) return 0;
    switch (types_[static_cast<std::size_t>(column)]) {
        case kBool: return bytes.size() == 1 && bytes[0] != 0;
        case kInt2: return BigEndian<std::int16_t>(bytes);
        case kInt4: return BigEndian<std::int32_t>(bytes);
        case kInt8: return BigEndian<std::int64_t>(bytes);
        default: FailColumn(column, "an integer");
    }
}

double TPostgresStatement::Double(int column) const {
    const std::string_view bytes = Bytes(column);
    if (IsNull(column)) return 0;
    switch (types_[static_cast<std::size_t>(column)]) {
        // The bytes are swapped as an integer and only then taken as a floating-point number with
        // the same bits.
        case kFloat8: return std::bit_cast<double>(BigEndian<std::uint64_t>(bytes));
        case kFloat4: return std::bit_cast<float>(BigEndian<std::uint32_t>(bytes));
        case kInt2:
        case kInt4:
        // An int8 beyond 2^53 may be rounded here.
        case kInt8: return static_cast<double>(Integer(column));
        default: FailColumn(column, "a number");
    }
}

}  // namespace server
