#include "data/TDataPacketWriter.h"

#include <gtest/gtest.h>

#include "DocumentedExample.h"
#include "ErrorOf.h"
#include "data/EDataPacketError.h"
#include "data/TDataPacketReader.h"

namespace {

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

// The bytes of the worked example in docs/datapacket.md: the format is a
// contract with other programs, so any change here is a format change.
TEST(TDataPacketWriter, WritesTheDocumentedBytes) {
    // One part of the packet a line, as the document draws it.
    // clang-format off
    const std::string expected =
        "504d4450" "0100" "0000" "02000000" "02000000"  // header: magic, version, 2 columns, 2 rows
        "01" "00" "0200" "02000000" "4344"              // CD: string, not fixed, Size 2
        "02" "00" "0200" "00000000" "5652"              // VR: float
        "00000000"                                      // padding to 40
        "0300000000000000"                              // CD present in rows 0 and 1
        "00000000" "02000000" "04000000" "00000000"     // CD offsets 0 2 4, padding
        "3031c3a9" "00000000"                           // "01" "é", padding
        "0100000000000000"                              // VR present in row 0 only
        "000000000000f83f" "0000000000000000";          // 1.5, null
    // clang-format on
    EXPECT_EQ(Hex(DocumentedExamplePacket().Bytes()), expected);
}

TEST(TDataPacketWriter, StartsAgainAfterFinish) {
    TDataPacketWriter w({{"N", TFieldKind::Integer}});
    w.AppendRow();
    w.SetInteger(0, 7);
    const TDataPacket first = w.Finish();
    EXPECT_EQ(w.RowCount(), 0u);
    const TDataPacket empty = w.Finish();
    EXPECT_LT(empty.Bytes().size(), first.Bytes().size());
}

TEST(TDataPacketWriter, SettingAgainReplacesTheValue) {
    TDataPacketWriter w({{"T", TFieldKind::String}});
    w.AppendRow();
    w.SetString(0, "a long first text");
    w.SetString(0, "b");
    TDataPacketWriter once({{"T", TFieldKind::String}});
    once.AppendRow();
    once.SetString(0, "b");
    EXPECT_EQ(w.Finish(), once.Finish());
}

// Rows left null, values refused or set again, texts of many MB: the packet
// is the one plain calls write.
TEST(TDataPacketWriter, WritesTheSameWhateverTheOrderOfTheCalls) {
    const std::vector<TPacketColumn> columns = {{"T", TFieldKind::String}, {"N", TFieldKind::Integer}};
    const std::string big(700 * 1024, 'x');
    TDataPacketWriter tangled(columns), plain(columns);
    for (int row = 0; row < 12; ++row) {
        tangled.AppendRow();
        plain.AppendRow();
        if (row % 4 == 1) continue;  // a null row, also across a byte of the bitmap
        EXPECT_THROW(tangled.SetString(0, "\xC3"), EDataPacketError);
        tangled.SetString(0, big);  // at times past the room the texts so far left
        EXPECT_THROW(tangled.SetString(0, "a\xFF"), EDataPacketError);
        const std::string text = row % 3 == 2 ? big : "ação " + std::to_string(row);
        if (text != big) tangled.SetString(0, text);
        plain.SetString(0, text);
        if (row % 3 == 0) {
            tangled.SetInteger(1, -1);
            tangled.SetInteger(1, row);
            plain.SetInteger(1, row);
        }
    }
    tangled.AppendRow();
    plain.AppendRow();
    tangled.SetString(0, big);
    plain.SetString(0, big);
    EXPECT_EQ(tangled.Finish(), plain.Finish());
}

// A caller that vouches for its texts gets the same packet for good ones;
// a bad one gets through the writer, and the reader refuses the packet.
TEST(TDataPacketWriter, TakesTheCallersWordForItsTexts) {
    const std::vector<TPacketColumn> columns = {{"NMEMPRESA", TFieldKind::String, 4}};
    auto write = [&](TTextCheck check, const std::vector<std::string>& texts) {
        TDataPacketWriter w(columns, check);
        for (const std::string& text : texts) {
            w.AppendRow();
            w.SetString(0, text);
        }
        return w.Finish();
    };
    const std::vector<std::string> good = {"ação", "", "abcd"};
    EXPECT_EQ(write(TTextCheck::DoneByCaller, good), write(TTextCheck::Each, good));
    for (const std::string& bad : {std::string("a\xFF"), std::string("ações")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(write(TTextCheck::Each, {bad}), EDataPacketError);
        const TDataPacket vouched = write(TTextCheck::DoneByCaller, {bad});
        EXPECT_THROW(TDataPacketReader::Read(vouched), EDataPacketError);
    }
}

TEST(TDataPacketWriter, RefusesColumnsTheFormatCannotCarry) {
    const std::vector<std::vector<TPacketColumn>> bad = {
        {{"", TFieldKind::String}},
        {{std::string(256, 'N'), TFieldKind::String}},
        {{"\xC3", TFieldKind::String}},
        {{"A", static_cast<TFieldKind>(9)}},
        {{"A", TFieldKind::String, -1}},
        {{"A", TFieldKind::Float, 4}},
        {{"A", TFieldKind::Integer, 0, true}},
        {{"A", TFieldKind::String}, {"A", TFieldKind::Float}},
    };
    for (const auto& columns : bad) EXPECT_THROW(TDataPacketWriter{columns}, EDataPacketError) << columns.front().Name;
}

TEST(TDataPacketWriter, RefusesValuesNamingColumnAndRow) {
    TDataPacketWriter w({{"NMEMPRESA", TFieldKind::String, 4}, {"VR", TFieldKind::Float}});
    EXPECT_NE(ErrorOf<EDataPacketError>([&] { w.SetFloat(1, 1); }).find("before the first AppendRow"),
              std::string::npos);
    w.AppendRow();
    w.AppendRow();
    EXPECT_EQ(ErrorOf<EDataPacketError>([&] { w.SetString(0, "ações"); }),
              "Data packet column NMEMPRESA row 1: text of 5 characters is longer than the column's Size 4");
    EXPECT_EQ(ErrorOf<EDataPacketError>([&] { w.SetString(0, "acoes"); }),
              "Data packet column NMEMPRESA row 1: text of 5 characters is longer than the column's Size 4");
    EXPECT_EQ(ErrorOf<EDataPacketError>([&] { w.SetString(0, "a\xFF"); }),
              "Data packet column NMEMPRESA row 1: text is not valid UTF-8 at byte 1");
    EXPECT_EQ(ErrorOf<EDataPacketError>([&] { w.SetString(1, "x"); }),
              "Data packet column VR row 1: a String value set in a Float column");
    EXPECT_EQ(ErrorOf<EDataPacketError>([&] { w.SetFloat(2, 1); }),
              "Data packet row 1: no column 2 (the packet has 2)");
    // Four characters in eight bytes fit a Size of 4.
    EXPECT_NO_THROW(w.SetString(0, "ação"));
}

TEST(TDataPacketWriter, RefusesRowsWithoutColumns) {
    TDataPacketWriter w({});
    EXPECT_THROW(w.AppendRow(), EDataPacketError);
    EXPECT_EQ(w.Finish().Bytes().size(), 16u);
}
