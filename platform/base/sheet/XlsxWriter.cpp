/*
 * Builds a workbook with libxlsxwriter in a temporary file and returns the file's bytes. XlsxBytes
 * creates the file, lets TSheetWriter fill the single sheet, closes the book, which is what writes
 * the file, and only then reads it back. The temporary file object outlives all these steps and
 * removes the file when it goes out of scope. Failures of the system or the library go through
 * Fail, which words them from errno or, when that is zero, from the library's code.
 */
#include "sheet/XlsxWriter.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "core/Exceptions.h"
#include "core/Utf8.h"
#include "format/FormatFloat.h"
#include "format/TFormatSettings.h"
#include "sheet/SheetMessages.h"

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;
constexpr double kUnixEpochSerial = 25'569.0;  // 1970-01-01 as a spreadsheet's day number
// Excel's limit for the text of one cell; the library refuses a longer string, so Text cuts it
// beforehand.
constexpr std::size_t kMaximumCellCharacters = 32'767;
constexpr std::size_t kMaximumSheetNameCharacters = 31;
constexpr const char* kNumberFormat = "#,##0.00";
constexpr const char* kIntegerFormat = "#,##0";
constexpr const char* kDateFormat = "dd/mm/yyyy";
constexpr const char* kDateTimeFormat = "dd/mm/yyyy hh:mm";
constexpr std::size_t kDateCharacters = 10;      // 31/12/2026
constexpr std::size_t kDateTimeCharacters = 16;  // 31/12/2026 23:59
constexpr double kMinimumWidth = 6;              // in characters, margins included
constexpr double kMaximumWidth = 80;

const TFormatSettings& Brazil() {
    static const TFormatSettings settings = TFormatSettings::Brazilian();
    return settings;
}

// Days since the spreadsheet's day zero, the time of day being the fraction: 1970-01-02 12:00 is
// 129,600,000 ms, or 1.5 days, and gives 25570.5.
double Serial(TDateTime moment) {
    return kUnixEpochSerial + static_cast<double>(moment.UnixMilliseconds()) / kMillisecondsPerDay;
}

// Counts code points rather than bytes, so a cut never splits a UTF-8 sequence.
std::string Cut(const std::string& text, std::size_t characters) {
    std::u32string points = Utf8::ToUtf32(text);
    if (points.size() <= characters) return text;
    points.resize(characters);
    return Utf8::FromUtf32(points);
}

// A tab's name may not hold []:*?/\ and takes at most 31 characters.
std::string SafeSheetName(const std::string& name) {
    std::string safe = name;
    std::replace_if(
        safe.begin(), safe.end(), [](char c) { return std::string_view("[]:*?/\\").find(c) != std::string_view::npos; },
        ' ');
    safe = Cut(safe, kMaximumSheetNameCharacters);
    // A name with nothing but spaces left, or one starting with an apostrophe, gives way to the
    // default: "///" turns into three spaces and ends as "Planilha". An empty name satisfies the
    // first test, so front() is not reached on it.
    const bool blank = safe.find_first_not_of(' ') == std::string::npos || safe.front() == '\'';
    return blank ? std::string("Planilha") : safe;
}

// The system's error wins over the library's code, which is used only when error is zero.
std::string Reason(int error, lxw_error code) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return std::string(TextOf(TSheetText::ReasonDiskFull));
        case EACCES:
        case EPERM:
        case EROFS: return std::string(TextOf(TSheetText::ReasonNoPermission));
        case ENOENT:
        case ENOTDIR: return std::string(TextOf(TSheetText::ReasonNoFolder));
        default:
            return error ? Message<TSheetText::ReasonSystem>(std::to_string(error))
                         : Message<TSheetText::ReasonLibrary>(std::to_string(static_cast<int>(code)));
    }
}

[[noreturn]] void Fail(const std::string& path, int error, lxw_error code = LXW_NO_ERROR) {
    throw Exception(Message<TSheetText::BuildFailed>(path, Reason(error, code)));
}

// The private file the workbook is put together in, removed on every path out.
class TTemporaryXlsx {
public:
    TTemporaryXlsx() {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern =
            (std::filesystem::path(folder && *folder ? folder : "/tmp") / "planilha-XXXXXX.xlsx").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // The 5 is the length of ".xlsx", which mkstemps keeps after the part it fills in. It
        // rewrites the name in place, hence the writable, null-terminated copy.
        const int fd = ::mkstemps(name.data(), 5);
        if (fd < 0) Fail(pattern, errno);
        ::close(fd);
        path_ = name.data();
    }
    ~TTemporaryXlsx() { ::unlink(path_.c_str()); }
    TTemporaryXlsx(const TTemporaryXlsx&) = delete;
    TTemporaryXlsx& operator=(const TTemporaryXlsx&) = delete;

    const std::string& Path() const { return path_; }
    std::string Folder() const { return std::filesystem::path(path_).parent_path().string(); }

private:
    std::string path_;
};

// What a cell shows, for its column's width.
std::size_t ShownCharacters(const TSheetCell& cell, TSheetKind kind) {
    if (const auto* text = std::get_if<std::string>(&cell)) return Utf8::Length(*text);
    // Measured with Brazil's separators, so 1234.5 in a Number column counts as "1.234,50", 8
    // characters.
    if (const auto* number = std::get_if<double>(&cell))
        return Utf8::Length(FormatFloat(kind == TSheetKind::Integer ? kIntegerFormat : kNumberFormat, *number,
                                        Brazil()));
    if (std::holds_alternative<TDateTime>(cell))
        return kind == TSheetKind::Date ? kDateCharacters : kDateTimeCharacters;
    return 0;
}

// Fills one sheet. The formats are made once in the constructor and shared by the cells; the
// workbook owns them and frees them on closing, so a writer must not be used after that.
class TSheetWriter {
public:
    TSheetWriter(lxw_workbook* book, lxw_worksheet* sheet) : book_(book), sheet_(sheet) {
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
        kinds_[TSheetKind::Integer] = NumberFormat(kIntegerFormat);
        kinds_[TSheetKind::Number] = NumberFormat(kNumberFormat);
        kinds_[TSheetKind::Date] = NumberFormat(kDateFormat);
        kinds_[TSheetKind::DateTime] = NumberFormat(kDateTimeFormat);
        // A null format is the library's default, so a number found in a Text column is shown
        // without a fixed pattern.
        kinds_[TSheetKind::Text] = nullptr;
    }

    void Write(const TSheetTable& table) {
        std::vector<std::size_t> widths(table.Columns.size());
        for (std::size_t c = 0; c < table.Columns.size(); ++c) {
            Text(0, c, table.Columns[c].Title, bold_);
            widths[c] = Utf8::Length(table.Columns[c].Title) + 1;  // bold letters are wider
        }
        for (std::size_t r = 0; r < table.Rows.size(); ++r) {
            const std::vector<TSheetCell>& row = table.Rows[r];
            for (std::size_t c = 0; c < std::min(row.size(), table.Columns.size()); ++c) {
                // Sheet row 0 holds the titles, so table row r goes to r + 1.
                Cell(r + 1, c, row[c], table.Columns[c].Kind);
                widths[c] = std::max(widths[c], ShownCharacters(row[c], table.Columns[c].Kind));
            }
        }
        // Two characters of margin are added before the limits apply: the title "UF" counts 2 + 1
        // for bold + 2 = 5 and is raised to 6.
        for (std::size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::clamp(static_cast<double>(widths[c]) + 2, kMinimumWidth, kMaximumWidth), nullptr);
        worksheet_freeze_panes(sheet_, 1, 0);
    }

private:
    lxw_format* NumberFormat(const char* code) {
        lxw_format* format = workbook_add_format(book_);
        format_set_num_format(format, code);
        return format;
    }

    void Cell(std::size_t row, std::size_t column, const TSheetCell& cell, TSheetKind kind) {
        if (const auto* text = std::get_if<std::string>(&cell)) {
            Text(row, column, *text, nullptr);
        } else if (const auto* number = std::get_if<double>(&cell)) {
            // A cell's number has no form for NaN or infinity, so such a cell is left blank.
            if (std::isfinite(*number)) Number(row, column, *number, kinds_[kind]);
        } else if (const auto* moment = std::get_if<TDateTime>(&cell)) {
            // A moment outside a Date column takes the date-time format, since without one its
            // serial would show as a bare number. In a Date column the format only hides the time
            // of day, which stays in the value.
            lxw_format* format = kind == TSheetKind::Date ? kinds_[TSheetKind::Date] : kinds_[TSheetKind::DateTime];
            Number(row, column, Serial(*moment), format);
        }
    }

    void Text(std::size_t row, std::size_t column, const std::string& text, lxw_format* format) {
        if (text.empty()) return;
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               Cut(text, kMaximumCellCharacters).c_str(), format);
    }

    void Number(std::size_t row, std::size_t column, double value, lxw_format* format) {
        worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, format);
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    lxw_format* bold_ = nullptr;
    std::map<TSheetKind, lxw_format*> kinds_;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fires when the file could not be opened, which leaves the stream failed without having
    // reached the end.
    if (!in.eof() && in.fail()) Fail(path, errno);
    return bytes;
}

}  // namespace

std::string XlsxBytes(const TSheetTable& table, const std::string& sheetName) {
    TTemporaryXlsx file;
    std::string folder = file.Folder();
    lxw_workbook_options options{};
    // Sends the library's own working files to the same folder. The option is a plain pointer into
    // folder, which therefore has to stay alive and unchanged while it is in use.
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(file.Path().c_str(), &options);
    if (!book) Fail(file.Path(), errno);
    lxw_worksheet* sheet = workbook_add_worksheet(book, SafeSheetName(sheetName).c_str());
    if (sheet) TSheetWriter(book, sheet).Write(table);
    // Clears any value left by earlier calls, so that a nonzero errno after closing comes from the
    // closing itself.
    errno = 0;
    // Closing also frees the book, its sheet and its formats, so it is done even when no sheet
    // could be added, and none of them may be used afterwards.
    const lxw_error closed = workbook_close(book);
    if (!sheet || closed != LXW_NO_ERROR) Fail(file.Path(), errno, closed);
    return ReadWhole(file.Path());
}
