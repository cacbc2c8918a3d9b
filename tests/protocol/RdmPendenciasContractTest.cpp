// rdmPendencias' contract: its enumerators against its rows, and the two
// documents that describe it, which must say what it declares:
// docs/protocol.md's table of the methods (the same methods in the same
// order, each with its arguments, right, scheduling, result and, for a data
// packet, its columns in order) and docs/server.md's table of each packet's
// columns (names, kinds and sizes).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/RdmPendenciasContract.h"

namespace {

using namespace protocol;

// Strips spaces only, not tabs: "  a b " has its first other character at 2 and its last at 4,
// which gives "a b". A text of spaces alone returns early, because substr from npos would throw.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Expects a row that starts with a bar, hence the start at 1. A cell counts only when a bar closes
// it: "| a | b |" has bars at 4 and 8 and gives "a" and "b", while text after the last bar is
// dropped. A bar within a cell would split it, as there is no escape.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = 1;
    for (std::size_t bar = row.find('|', from); bar != std::string::npos; bar = row.find('|', from)) {
        cells.push_back(Trimmed(std::string_view(row).substr(from, bar - from)));
        from = bar + 1;
    }
    return cells;
}

// A file that can't be opened gives no lines, so no table is found and the callers' row count
// assertions report it with the path.
std::vector<std::string> Lines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A heading's level (the number of its #), 0 for another line.
std::size_t HeadingLevel(std::string_view line) {
    // "### x" gives 3. A line made only of # has no other character, and "#x" has no space after
    // its mark, so both give 0.
    const std::size_t hashes = line.find_first_not_of('#');
    return hashes != std::string_view::npos && hashes > 0 && line[hashes] == ' ' ? hashes : 0;
}

// The rows, by cells, of the first table whose header begins with
// tableStart in the section of the first heading that begins with heading.
std::vector<std::vector<std::string>> TableAfter(const std::vector<std::string>& lines, std::string_view heading,
                                                 std::string_view tableStart) {
    // One index walks down the document: to the heading, then to the table's header, then over the
    // rows. When either is missing it runs past the end and the result is empty.
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind(heading, 0) != 0) ++i;
    // Taken from the heading asked for, not from the line found, so the caller must pass its #
    // marks: "## Calls" means level 2.
    const std::size_t level = HeadingLevel(heading);
    for (++i; i < lines.size() && lines[i].rfind(tableStart, 0) != 0; ++i) {
        // A heading of the same or a higher level ends the section, so a table of a later section
        // is never taken for this one. Under a level 2 heading a ### is passed over, while ## or #
        // gives up.
        const std::size_t other = HeadingLevel(lines[i]);
        if (other > 0 && other <= level) return {};
    }
    std::vector<std::vector<std::string>> rows;
    // Skips the header and the line of dashes under it. The first line that doesn't start with a
    // bar ends the table.
    for (i += 2; i < lines.size() && lines[i].rfind("|", 0) == 0; ++i) rows.push_back(Cells(lines[i]));
    return rows;
}

// The separator depends on whether anything has been written yet: "a" and "b" give "a, b", and an
// empty list gives an empty text.
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The leading space lets the caller append this straight to the argument's name. A kind without a
// case ends as " (?)", which shows up as a mismatch with the document.
std::string KindText(TArgumentKind kind) {
    switch (kind) {
        case TArgumentKind::Text: return " (text)";
        case TArgumentKind::DateTime: return " (date-time)";
        case TArgumentKind::TextList: return " (array of texts)";
        case TArgumentKind::Integer: return " (integer)";
    }
    return " (?)";
}

// Arguments a and b of kinds Text and Integer give "a (text), b (integer)". A method without
// arguments must say "none", not leave the cell blank.
std::string ArgumentsText(const TMethodSpec& method) {
    std::vector<std::string> arguments;
    for (const TArgumentSpec& a : method.Arguments) arguments.push_back(std::string(a.Name) + KindText(a.Kind));
    return arguments.empty() ? "none" : Joined(arguments);
}

// These words are compared whole with the table's cell, so rewording the document means changing
// them here too.
std::string RightText(TRight right) {
    switch (right) {
        case TRight::None: return "none";
        case TRight::OpenScreen: return "open the screen";
        case TRight::Conclude: return "conclude";
        case TRight::Manifest: return "manifest";
    }
    return "?";
}

// The flags are independent, and with both set the cell must read "may stream, may take long" in
// that order. "quick" stands for neither.
std::string RunsText(TScheduling scheduling) {
    std::vector<std::string> runs;
    if (scheduling.MayStream) runs.push_back("may stream");
    if (scheduling.MayTakeLong) runs.push_back("may take long");
    return runs.empty() ? "quick" : Joined(runs);
}

// How the result's cell begins: its kind, with a packet's columns.
std::string ResultText(const TMethodSpec& method) {
    // Only a data packet leaves the switch, to have its columns listed below in the order
    // declared, each in backticks.
    switch (method.Result) {
        case TResultKind::Nil: return "nil";
        case TResultKind::Boolean: return "boolean";
        case TResultKind::DataPacket: break;
    }
    std::vector<std::string> columns;
    for (const TColumnSpec& c : method.Columns) columns.push_back("`" + std::string(c.Name) + "`");
    return "data packet (" + Joined(columns) + ")";
}

// Cuts off the free explanation that may follow the result, so "nil; more words" gives "nil". A
// data packet is kept up to the bracket that closes its columns. Without a colon or semicolon the
// whole cell stays; with a packet's bracket missing, npos + 1 wraps to 0 and the empty text
// matches nothing.
std::string ResultStart(const std::string& cell) {
    const std::size_t end = cell.rfind("data packet", 0) == 0 ? cell.find(')') + 1 : cell.find_first_of(":;");
    return cell.substr(0, end);
}

}  // namespace

TEST(ProtocolDoc, TheMethodTableSaysWhatTheContractDeclares) {
    const auto rows = TableAfter(Lines(PROTOCOL_DOC), "## Calls of `rdmPendencias`", "| Method |");
    // Rows and methods are compared by the same index, so their counts must agree before the loop.
    // A method missing from the document stops the test here.
    ASSERT_EQ(rows.size(), kRdmMethods.size()) << "the rows of the table in " << PROTOCOL_DOC;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TMethodSpec& method = kRdmMethods[i];
        SCOPED_TRACE(method.Name);
        ASSERT_EQ(rows[i].size(), 5u);
        EXPECT_EQ(rows[i][0], "`" + std::string(method.Name) + "`");
        EXPECT_EQ(rows[i][1], ArgumentsText(method));
        EXPECT_EQ(rows[i][2], RightText(method.Right));
        EXPECT_EQ(rows[i][3], RunsText(method.Scheduling));
        EXPECT_EQ(ResultStart(rows[i][4]), ResultText(method));
    }
}

// FixedChar changes the wording of a String column alone; the other kinds ignore it.
std::string KindText(const TColumnSpec& column) {
    switch (column.Kind) {
        case TFieldKind::String: return column.FixedChar ? "string, fixed length" : "string";
        case TFieldKind::Float: return "float";
        case TFieldKind::DateTime: return "date-time";
        case TFieldKind::Integer: return "integer";
        case TFieldKind::Boolean: return "boolean";
    }
    return "?";
}

// docs/server.md describes each packet under its method, a row per column.
TEST(ServerDoc, EachPacketsColumnTableSaysWhatTheContractDeclares) {
    const std::vector<std::string> lines = Lines(SERVER_DOC);
    for (const TMethodSpec& method : kRdmMethods) {
        // Results that are nil or boolean have no columns to compare.
        if (method.Result != TResultKind::DataPacket) continue;
        SCOPED_TRACE(method.Name);
        // The bracket after the name keeps a method whose name begins another's from matching the
        // longer heading.
        const auto rows = TableAfter(lines, "### " + std::string(method.Name) + "(", "| Column | Kind | Size |");
        ASSERT_EQ(rows.size(), method.Columns.size()) << "the rows of its table in " << SERVER_DOC;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TColumnSpec& column = method.Columns[i];
            // Only the first three cells are compared, so a row may carry further ones, unlike the
            // method table with its exact five.
            ASSERT_GE(rows[i].size(), 3u);
            EXPECT_EQ(rows[i][0], "`" + std::string(column.Name) + "`");
            EXPECT_EQ(rows[i][1], KindText(column)) << column.Name;
            // A size of 0 must appear as a blank cell, not as "0".
            EXPECT_EQ(rows[i][2], column.Size ? std::to_string(column.Size) : "") << column.Name;
        }
    }
}

// The enumerators by which both sides name the methods, each on its row.
TEST(RdmPendenciasContract, EachEnumeratorIsTheRowOfItsName) {
    // Written out by hand instead of derived from kRdmMethods, so that rows moved without their
    // enumerators are noticed.
    const struct {
        TRdmMethod Method;
        std::string_view Name;
    } cases[] = {
        {TRdmMethod::getAbreTela, "getAbreTela"},
        {TRdmMethod::AtualizaDatasPendencias, "AtualizaDatasPendencias"},
        {TRdmMethod::getFiltroPendencia, "getFiltroPendencia"},
        {TRdmMethod::getPendencias, "getPendencias"},
        {TRdmMethod::SetConclusao, "SetConclusao"},
        {TRdmMethod::getResumoFechamentos, "getResumoFechamentos"},
        {TRdmMethod::SetManifestacao, "SetManifestacao"},
    };
    // A method added to the contract without a case here fails at this point instead of going
    // unchecked.
    ASSERT_EQ(std::size(cases), kRdmMethods.size());
    for (const auto& c : cases) {
        // Both directions are needed: the enumerator must lead to its name, and the name back to
        // the same enumerator. A name not found gives nullopt, which equals no enumerator.
        EXPECT_EQ(MethodName(c.Method), c.Name);
        EXPECT_EQ(FindRdmMethod(c.Name), c.Method);
    }
    EXPECT_EQ(FindRdmMethod("getpendencias"), std::nullopt) << "names compare exactly";
}
