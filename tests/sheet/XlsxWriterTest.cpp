// The workbook read back from its bytes: each kind of column in the cells
// that keep it, the title row bold and frozen, widths that fit the text in
// characters, and a clear error where the workbook cannot be made.
#include "sheet/XlsxWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AwkwardTable.h"
#include "TTempDir.h"
#include "XlsxCells.h"
#include "core/Exceptions.h"

namespace {

constexpr double kDay20261211 = 46'367;  // 2026-12-11 as a spreadsheet's day number

TEST(XlsxWriterTest, EachKindOfColumnKeepsItsValues) {
    const auto cells = XlsxCells(XlsxBytes(AwkwardTable(), "Notas"));
    struct TCase {
        const char* Cell;
        bool IsText;
        std::string Text;
        double Number;
        std::string Format;
    };
    const TCase cases[] = {
        {"A1", true, "Empresa", 0, "builtin:0"},
        {"G1", true, "Emissão", 0, "builtin:0"},
        {"A2", true, "01", 0, "builtin:0"},
        {"B2", true, "0012345678", 0, "builtin:0"},
        {"C2", true, kAwkwardKey, 0, "builtin:0"},
        {"D2", true, "=1+2", 0, "builtin:0"},  // text: never a formula, no guard shown
        {"E2", false, "", 3, "#,##0"},
        {"F2", false, "", 1234.5, "#,##0.00"},
        {"G2", false, "", kDay20261211, "dd/mm/yyyy"},
        {"H2", false, "", kDay20261211 + (8 * 60 + 5) / 1440.0, "dd/mm/yyyy hh:mm"},
        {"A3", true, "002", 0, "builtin:0"},
        {"B3", true, "110.042.490.114", 0, "builtin:0"},
        {"D3", true, "Indústria São João Ltda", 0, "builtin:0"},
        {"F3", false, "", -7600.5, "#,##0.00"},
        {"G3", false, "", 36'526, "dd/mm/yyyy"},
        {"C4", true, "-", 0, "builtin:0"},
        {"D4", true, "@soma", 0, "builtin:0"},
        {"F4", false, "", 0, "#,##0.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cell);
        ASSERT_TRUE(cells.count(c.Cell));
        const TXlsxCell& cell = cells.at(c.Cell);
        EXPECT_EQ(cell.IsText, c.IsText);
        EXPECT_EQ(cell.Text, c.Text);
        EXPECT_NEAR(cell.Number, c.Number, 1e-9);
        EXPECT_EQ(cell.Format, c.Format);
    }
    for (const char* empty : {"A4", "B4", "E4", "G4", "H4"}) EXPECT_FALSE(cells.count(empty)) << empty;
}

TEST(XlsxWriterTest, TheTitleRowIsBoldAndFrozenAndColumnsFitTheirCharacters) {
    const std::string bytes = XlsxBytes(AwkwardTable(), "Notas");
    const std::string sheet = ZipPart(bytes, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos)
        << sheet;
    EXPECT_NE(ZipPart(bytes, "xl/styles.xml").find("<b/>"), std::string::npos);
    // The key's 44 characters and two of margin; "Indústria São João Ltda" is
    // 23 characters (27 bytes), so its column is 25 wide, not 29.
    EXPECT_NE(sheet.find("<col min=\"3\" max=\"3\" width=\"46.7109375\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<col min=\"4\" max=\"4\" width=\"25.7109375\""), std::string::npos) << sheet;
    EXPECT_NE(ZipPart(bytes, "xl/workbook.xml").find("name=\"Notas\""), std::string::npos);
}

// The system's temporary folder as TMPDIR names it, for one test.
class TTemporaryFolderScope {
public:
    explicit TTemporaryFolderScope(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TTemporaryFolderScope() { old_ ? ::setenv("TMPDIR", old_->c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    std::optional<std::string> old_;
};

TEST(XlsxWriterTest, AMissingTemporaryFolderIsNamedInPortuguese) {
    TTempDir folder;
    const std::string missing = (folder.Path() / "nao-existe").string();
    TTemporaryFolderScope scope(missing);
    try {
        XlsxBytes(AwkwardTable(), "Notas");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Não foi possível montar a planilha no arquivo temporário " + missing +
                                   "/planilha-XXXXXX.xlsx: a pasta temporária não existe.");
    }
}

}  // namespace
