#include "data/TDataPacketWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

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

TEST(TDataPacketWriter, WritesTheDocumentedBytesOfVersion2) {
    // clang-format off
    const std::string expected =
        "504d4450" "0200" "0000" "02000000" "01000000"  // header: magic, version 2, 2 columns, 1 row per group
        "01" "00" "0200" "02000000" "4344"              // CD: string, not fixed, Size 2
        "02" "00" "0200" "00000000" "5652"              // VR: float
        "00000000"                                      // padding to 40
        "01000000" "28000000"                           // group of 1 row, 40 bytes of sections
        "0100000000000000"                              // CD present
        "00000000" "02000000"                           // CD offsets 0 2
        "3031000000000000"                              // "01", padding
        "0100000000000000"                              // VR present
        "000000000000f83f"                              // 1.5
        "01000000" "28000000"                           // group of 1 row, 40 bytes
        "0100000000000000"                              // CD present
        "00000000" "02000000"                           // CD offsets 0 2
        "c3a9000000000000"                              // "é", padding
        "0000000000000000"                              // VR null
        "0000000000000000"                              // null value
        "00000000" "02000000";                          // end: no rows; 2 rows in all
    // clang-format on
    EXPECT_EQ(Hex(DocumentedGroupedExamplePacket().Bytes()), expected);
}

// Groups of every size around the row count, each kind and nulls across
// them: the rows read back as version 1 has them, and a sink gets the
// packet's bytes in order, each group as soon as the next row begins.
TEST(TDataPacketWriter, WritesRowGroupsThatReadAsTheWholePacket) {
    const std::vector<TPacketColumn> columns = {{"S", TFieldKind::String, 3},
                                                {"F", TFieldKind::Float},
                                                {"D", TFieldKind::DateTime},
                                                {"B", TFieldKind::Boolean}};
    auto write = [&](
                     TDataPacketWriter w, int rows, const std::function<void()>& afterRow = [] {}) {
        for (int r = 0; r < rows; ++r) {
            w.AppendRow();
            afterRow();
            if (r % 4 == 3) continue;
            w.SetString(0, r % 2 ? "çã" + std::to_string(r % 10) : "");
            w.SetFloat(1, r * 0.25);
            if (r % 3) w.SetDateTime(2, TDateTime::FromUnixMilliseconds(r * 86'400'000LL));
            w.SetBoolean(3, r % 5 == 0);
        }
        return w.Finish();
    };
    auto cells = [](const TPacketTable& t) {
        std::string out;
        for (std::size_t r = 0; r < t.RowCount(); ++r)
            out += std::string(t.String(0, r)) + "|" + std::to_string(t.Float(1, r)) + "|" +
                   std::to_string(t.DateTime(2, r).UnixMilliseconds()) + "|" + (t.Boolean(3, r) ? "1" : "0") + "|" +
                   (t.IsNull(0, r) ? "n" : "v") + (t.IsNull(2, r) ? "n" : "v") + ";";
        return out;
    };
    for (int rows : {0, 1, 7, 8, 9, 40}) {
        const std::string whole = cells(TDataPacketReader::Read(write(TDataPacketWriter(columns), rows)));
        for (std::size_t perGroup : {1, 3, 8, 9, 1000}) {
            SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(perGroup) + " per group");
            const TDataPacket grouped = write(TDataPacketWriter(columns, TTextCheck::Each, {perGroup, {}}), rows);
            EXPECT_EQ(cells(TDataPacketReader::Read(grouped)), whole);

            std::vector<TDataPacket> sent;
            int row = 0;
            std::vector<std::size_t> rowsWhenSent;
            TDataPacketWriter streaming(columns, TTextCheck::Each,
                                        {perGroup, [&](TDataPacket bytes) {
                                             sent.push_back(bytes);
                                             rowsWhenSent.push_back(static_cast<std::size_t>(row));
                                         }});
            sent.push_back(write(std::move(streaming), rows, [&] { ++row; }));
            std::string joined;
            for (const TDataPacket& piece : sent) joined += piece.Bytes();
            EXPECT_EQ(joined, grouped.Bytes());
            for (std::size_t g = 0; g + 1 < sent.size(); ++g) EXPECT_EQ(rowsWhenSent[g], (g + 1) * perGroup);
        }
    }
}

// Past the room a packet starts with, as it grows: version 1 with and
// without Reserve (also one made between rows), version 2 in groups larger
// than the rows each group starts with room for.
TEST(TDataPacketWriter, KeepsEveryRowAsItsRoomGrows) {
    const std::vector<TPacketColumn> columns = {
        {"S", TFieldKind::String}, {"I", TFieldKind::Integer}, {"B", TFieldKind::Boolean}};
    constexpr std::size_t rows = 20'000;
    auto write = [&](TDataPacketWriter w, std::size_t reserveFirst, std::size_t reserveAt) {
        w.Reserve(reserveFirst);
        for (std::size_t r = 0; r < rows; ++r) {
            if (r == reserveAt) w.Reserve(rows);
            w.AppendRow();
            if (r % 7 == 3) continue;
            if (r % 3) w.SetString(0, std::to_string(r));
            w.SetInteger(1, static_cast<std::int64_t>(r) - 5);
            if (r % 5 == 1) w.SetBoolean(2, r % 2 == 1);
        }
        return TDataPacketReader::Read(w.Finish());
    };
    struct TCase {
        const char* name;
        TDataPacketWriter writer;
        std::size_t reserveFirst, reserveAt;
    };
    TCase cases[] = {
        {"version 1", TDataPacketWriter(columns), 0, rows},
        {"version 1, room for 10 rows", TDataPacketWriter(columns), 10, rows},
        {"version 1, room made at row 100", TDataPacketWriter(columns), 0, 100},
        {"version 2, 10,000 rows a group", TDataPacketWriter(columns, TTextCheck::Each, {10'000, {}}), 0, rows},
        {"version 2, 15,000 rows a group", TDataPacketWriter(columns, TTextCheck::Each, {15'000, {}}), 0, 7'000},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPacketTable t = write(std::move(c.writer), c.reserveFirst, c.reserveAt);
        ASSERT_EQ(t.RowCount(), rows);
        std::size_t wrong = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            const bool set = r % 7 != 3;
            const bool text = set && r % 3, flag = set && r % 5 == 1;
            wrong += t.IsNull(0, r) != !text || t.String(0, r) != (text ? std::to_string(r) : "") ||
                     t.IsNull(1, r) != !set || t.Integer(1, r) != (set ? static_cast<std::int64_t>(r) - 5 : 0) ||
                     t.IsNull(2, r) != !flag || t.Boolean(2, r) != (flag && r % 2 == 1);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// A writer asks room before its buffers take it: version 1 for the whole
// packet as it grows, version 2 only for what is not handed over yet; a
// refusal comes out of the row that grew, and the rows before it stay.
TEST(TDataPacketWriter, AsksRoomBeforeItsBuffersGrow) {
    const std::vector<TPacketColumn> columns = {{"S", TFieldKind::String}, {"I", TFieldKind::Integer}};
    constexpr std::size_t rows = 50'000;
    std::size_t handedOver = 0;
    const TRowGroups groups{1000, [&](TDataPacket bytes) { handedOver += bytes.Size(); }};
    struct TCase {
        const char* name;
        TDataPacketWriter writer;
        bool whole;
    };
    TCase cases[] = {{"version 1", TDataPacketWriter(columns), true},
                     {"version 2", TDataPacketWriter(columns, TTextCheck::Each, groups), false}};
    for (TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> asked;
        c.writer.CheckRoomWith([&](std::size_t heldBytes) { asked.push_back(heldBytes); });
        for (std::size_t r = 0; r < rows; ++r) {
            c.writer.AppendRow();
            c.writer.SetString(0, "note " + std::to_string(r) + " of a long list");
            c.writer.SetInteger(1, static_cast<std::int64_t>(r));
        }
        ASSERT_FALSE(asked.empty());
        const std::size_t mostAsked = *std::max_element(asked.begin(), asked.end());
        const std::size_t packetBytes = c.writer.Finish().Size() + handedOver;
        if (c.whole) {
            EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
            EXPECT_GE(mostAsked + 1024, packetBytes);  // all but the head and the padding
        } else {
            EXPECT_LT(mostAsked, packetBytes / 10);  // a group or two
        }
    }

    TDataPacketWriter w(columns);
    w.CheckRoomWith([](std::size_t heldBytes) {
        if (heldBytes > 3 << 20) throw std::runtime_error("no room for " + std::to_string(heldBytes));
    });
    std::size_t written = 0;
    EXPECT_THROW(
        for (;; ++written) {
            w.AppendRow();
            w.SetString(0, "a text of some length for the room to run out");
        },
        std::runtime_error);
    w.CheckRoomWith({});
    const TPacketTable t = TDataPacketReader::Read(w.Finish());
    ASSERT_GT(written, 0u);
    EXPECT_GE(t.RowCount(), written);
    EXPECT_EQ(t.String(0, written - 1), "a text of some length for the room to run out");
}

// Rows appended at once give the bytes of the same rows appended one by
// one, wherever they start in a group and however many groups they span,
// nulls and empty texts included.
TEST(TDataPacketWriter, AppendsRowsAtOnceAsOneByOne) {
    const std::vector<TPacketColumn> columns = {
        {"S", TFieldKind::String}, {"I", TFieldKind::Integer}, {"F", TFieldKind::Float}, {"N", TFieldKind::String}};
    constexpr std::size_t rows = 3000, before = 5;
    std::string texts;
    std::vector<std::uint32_t> lengths;
    std::vector<std::int64_t> integers;
    std::vector<double> floats;
    std::vector<std::uint8_t> present;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string text = r % 4 == 0 ? "" : "texto nº " + std::to_string(r);
        texts += text;
        lengths.push_back(static_cast<std::uint32_t>(text.size()));
        integers.push_back(static_cast<std::int64_t>(r) * 3 - 7);
        floats.push_back(static_cast<double>(r) / 8);
        present.push_back(r % 3 != 1);
    }
    const std::vector<TColumnRows> given = {{texts.data(), lengths.data(), nullptr},
                                            {integers.data(), nullptr, nullptr},
                                            {floats.data(), nullptr, present.data()},
                                            {}};
    auto firstRows = [&](TDataPacketWriter& w) {
        for (std::size_t r = 0; r < before; ++r) {
            w.AppendRow();
            w.SetString(3, "antes");
        }
    };
    auto byRows = [&](TDataPacketWriter w) {
        firstRows(w);
        std::size_t at = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            w.AppendRow();
            w.SetString(0, std::string_view(texts).substr(at, lengths[r]));
            at += lengths[r];
            w.SetInteger(1, integers[r]);
            if (present[r]) w.SetFloat(2, floats[r]);
        }
        return w.Finish();
    };
    auto atOnce = [&](TDataPacketWriter w) {
        firstRows(w);
        w.AppendRows(rows, given);
        return w.Finish();
    };
    std::vector<TDataPacket> parts;
    struct TCase {
        const char* name;
        std::function<TDataPacketWriter()> make;
    };
    const TCase cases[] = {
        {"version 1", [&] { return TDataPacketWriter(columns); }},
        {"version 2, groups of 1000",
         [&] {
             return TDataPacketWriter(columns, TTextCheck::Each, {1000, {}});
         }},
        {"version 2, groups of 7 to a sink",
         [&] {
             return TDataPacketWriter(columns, TTextCheck::DoneByCaller,
                                      {7, [&](TDataPacket part) { parts.push_back(std::move(part)); }});
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = [&](TDataPacket last) {
            std::string bytes;
            for (const TDataPacket& part : parts) bytes += part.Bytes();
            parts.clear();
            return bytes + std::string(last.Bytes());
        };
        const std::string expected = whole(byRows(c.make()));
        EXPECT_EQ(Hex(whole(atOnce(c.make()))), Hex(expected));
    }
    TDataPacketWriter w(columns);
    EXPECT_THROW(w.AppendRows(1, {given[0]}), EDataPacketError);
}

// Texts are copied by their length's own way: each length around the
// steps, in a row of its own, comes back as written.
TEST(TDataPacketWriter, KeepsTextsOfEveryLength) {
    TDataPacketWriter w({{"T", TFieldKind::String}, {"N", TFieldKind::Integer}}, TTextCheck::DoneByCaller);
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 130; ++length) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (length + i) % 26);
        texts.push_back(text);
        w.AppendRow();
        w.SetString(0, text);
        w.SetInteger(1, static_cast<std::int64_t>(length));
    }
    const TPacketTable t = TDataPacketReader::Read(w.Finish());
    ASSERT_EQ(t.RowCount(), texts.size());
    for (std::size_t r = 0; r < texts.size(); ++r) EXPECT_EQ(t.String(0, r), texts[r]) << "length " << r;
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
    w.Finish();
    EXPECT_NE(ErrorOf<EDataPacketError>([&] { w.SetString(0, "a"); }).find("before the first AppendRow"),
              std::string::npos);
}

TEST(TDataPacketWriter, RefusesRowsWithoutColumns) {
    TDataPacketWriter w({});
    EXPECT_THROW(w.AppendRow(), EDataPacketError);
    EXPECT_EQ(w.Finish().Bytes().size(), 16u);
    TDataPacketWriter grouped({}, TTextCheck::Each, {4, {}});
    grouped.Reserve(10);
    EXPECT_THROW(grouped.AppendRow(), EDataPacketError);
}
