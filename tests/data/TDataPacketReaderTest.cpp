/*
 * Checks the packet reader both ways: good packets must read back as written, and damaged ones
 * must be refused with the place and the reason. The malformed cases change a few bytes of a valid
 * packet and look for words in the refusal, so their offsets depend on the layout of the
 * documented example and move if its columns or texts change. RefusalOf turns a read into a text,
 * and ExpectRefusals runs a table of faults through it. Other tests build their own packets with
 * the writer, or cut a good one short or in pieces.
 */
#include "data/TDataPacketReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DocumentedExample.h"
#include "data/EDataPacketError.h"
#include "data/TDataPacketWriter.h"

namespace {

std::string Example() { return std::string(DocumentedExamplePacket().Bytes()); }
// 144 bytes: head to 40, groups at 40 and 88 (sections from 48 and 96), the end at 136.
std::string GroupedExample() { return std::string(DocumentedGroupedExamplePacket().Bytes()); }

// Gives the message of the refusal, or "accepted" when the read succeeds; an exception of another
// type passes through and fails the test.
std::string RefusalOf(const std::string& bytes) {
    try {
        TDataPacketReader::Read(TDataPacket(bytes));
    } catch (const EDataPacketError& e) {
        return e.Message();
    }
    return "accepted";
}

// Overwrites four bytes, low byte first, as the format stores its counts and offsets: 1000 (0x3E8)
// becomes E8 03 00 00. The range up to at + 4 must lie within the string.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// A fault made in a good packet, and the words its refusal must hold.
struct TFault {
    const char* what;
    std::function<void(std::string&)> mutate;
    std::string refusal;
};

void ExpectRefusals(const std::string& good, const std::vector<TFault>& faults) {
    for (const TFault& fault : faults) {
        // Each fault gets a fresh copy, so that one cannot hide or shift the next.
        std::string bytes = good;
        fault.mutate(bytes);
        EXPECT_NE(RefusalOf(bytes).find(fault.refusal), std::string::npos) << fault.what << ": " << RefusalOf(bytes);
    }
}

}  // namespace

TEST(TDataPacketReader, ReadsBackEveryKindAndNull) {
    TDataPacketWriter w({{"S", TFieldKind::String, 3, true},
                         {"F", TFieldKind::Float},
                         {"D", TFieldKind::DateTime},
                         {"I", TFieldKind::Integer},
                         {"B", TFieldKind::Boolean}});
    const TDateTime when = TDateTime::Encode({2026, 12, 18, 14, 30, 5, 250});
    const int rows = 19;  // crosses bitmap bytes and leaves unused bits
    for (int r = 0; r < rows; ++r) {
        w.AppendRow();
        if (r % 3 == 0) continue;  // an all-null row
        // Odd rows get three characters in five bytes, which fit the Size of 3 because it counts
        // characters; even rows get an empty text, which must come back as present, not null.
        w.SetString(0, r % 2 ? "ção" : "");
        w.SetFloat(1, r * 0.5);
        w.SetDateTime(2, when);
        w.SetInteger(3, -r);
        w.SetBoolean(4, r % 2 == 1);
    }
    const TPacketTable t = TDataPacketReader::Read(w.Finish());
    ASSERT_EQ(t.RowCount(), 19u);
    ASSERT_EQ(t.ColumnCount(), 5u);
    EXPECT_EQ(t.Column(0).Name, "S");
    EXPECT_EQ(t.Column(0).Size, 3);
    EXPECT_TRUE(t.Column(0).FixedChar);
    EXPECT_EQ(t.Column(2).Kind, TFieldKind::DateTime);
    EXPECT_EQ(t.FindColumn("I"), 3u);
    // Names are matched by case, so "i" does not find "I".
    EXPECT_EQ(t.FindColumn("i"), std::nullopt);
    for (std::size_t r = 0; r < 19; ++r) {
        const bool null = r % 3 == 0;
        for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(t.IsNull(c, r), null) << r << "," << c;
        if (null) continue;
        EXPECT_EQ(t.String(0, r), r % 2 ? "ção" : "");
        EXPECT_EQ(t.Float(1, r), r * 0.5);
        EXPECT_EQ(t.DateTime(2, r), when);
        EXPECT_EQ(t.Integer(3, r), -static_cast<std::int64_t>(r));
        EXPECT_EQ(t.Boolean(4, r), r % 2 == 1);
    }
    // Row 19 and column 5 are each one past the last; both are refused rather than read.
    EXPECT_THROW(t.String(0, 19), EDataPacketError);
    EXPECT_THROW(t.Float(5, 0), EDataPacketError);
}

TEST(TDataPacketReader, RefusesEveryTruncationOfEitherVersion) {
    for (const std::string& bytes : {Example(), GroupedExample()}) {
        // Sizes run from 0 to one byte short of the whole, 95 for version 1 and 143 for version 2;
        // the whole packet is then read as a control.
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_NE(RefusalOf(bytes.substr(0, size)).find("truncated"), std::string::npos)
                << size << ": " << RefusalOf(bytes.substr(0, size));
        EXPECT_EQ(RefusalOf(bytes), "accepted");
    }
}

TEST(TDataPacketReader, RefusesMalformedPacketsNamingOffsetAndColumn) {
    // Byte map of the packet: header 0, descriptor of CD 16 (name at 24), of VR 26 (name at 34),
    // padding 36; CD's bitmap 40, offsets 48, texts 64; VR's bitmap 72, values 80; the end at 96.
    // With a row count of 3, CD needs four offsets, so the zero padding at 60 is read as the
    // texts' end and row 1's offset of 2 lies past it.
    ExpectRefusals(
        Example(),
        {
            {"bad magic", [](std::string& b) { b[0] = 'X'; }, "at byte 0: not a data packet (bad magic)"},
            {"version", [](std::string& b) { b[4] = 3; }, "at byte 4: unsupported version 3"},
            {"reserved", [](std::string& b) { b[7] = 1; }, "at byte 6: reserved field is not zero"},
            {"huge column count", [](std::string& b) { PutU32(b, 8, 1000); },
             "at byte 8: truncated: 1000 column descriptors do not fit in the 80 bytes left"},
            {"row count limit", [](std::string& b) { PutU32(b, 12, 0xFFFFFFFF); },
             "at byte 12: row count is past the limit"},
            {"more rows than the sections hold", [](std::string& b) { PutU32(b, 12, 3); },
             "at byte 52, column CD: offset of row 1 is 2, past the texts' end"},
            {"unknown kind", [](std::string& b) { b[16] = 9; }, "at byte 16, column CD: unknown kind 9"},
            {"unknown flag", [](std::string& b) { b[17] = 2; }, "at byte 17, column CD: unknown flags 2"},
            {"fixed flag on a float", [](std::string& b) { b[27] = 1; }, "at byte 27, column VR: unknown flags 1"},
            {"size on a float", [](std::string& b) { b[30] = 1; },
             "at byte 30, column VR: a size on a column that is not a string"},
            {"empty name", [](std::string& b) { b[18] = 0; }, "at byte 18: column 0: name length 0"},
            {"name not UTF-8", [](std::string& b) { b[24] = '\xC3'; }, "at byte 24: column 0: name is not valid UTF-8"},
            {"repeated name",
             [](std::string& b) {
                 b[34] = 'C';
                 b[35] = 'D';
             },
             "at byte 34, column CD: the name is used by an earlier column"},
            {"padding after descriptors", [](std::string& b) { b[37] = 1; }, "at byte 37: padding byte is not zero"},
            {"bit after last row", [](std::string& b) { b[40] = 7; },
             "at byte 40, column CD: presence bit set after the last row"},
            {"padding after bitmap", [](std::string& b) { b[41] = 1; },
             "at byte 41, column CD: padding byte is not zero"},
            {"first offset", [](std::string& b) { PutU32(b, 48, 1); },
             "at byte 48, column CD: first string offset is 1, not 0"},
            {"offset past the end", [](std::string& b) { PutU32(b, 52, 5); },
             "at byte 52, column CD: offset of row 1 is 5, past the texts' end"},
            {"text split inside a character",
             [](std::string& b) {
                 // Row 0 now takes three bytes and row 1 starts at 64 + 3 = 67, the second byte of
                 // "é"; the joined texts are still valid UTF-8, so checking them as a whole would
                 // not show the split.
                 PutU32(b, 52, 3);
                 // A Size of 0 sets no limit, so row 0's longer text is not refused for its length
                 // first.
                 b[20] = 0;
             },
             "at byte 67, column CD: row 1: text starts inside a character"},
            {"text not UTF-8", [](std::string& b) { b[65] = '\xFF'; },
             "at byte 65, column CD: text is not valid UTF-8"},
            {"text longer than size", [](std::string& b) { b[20] = 1; },
             "at byte 64, column CD: row 0: text of 2 characters is longer than the column's size 1"},
            {"null row with text", [](std::string& b) { b[40] = 1; },
             "at byte 66, column CD: row 1: a null row holds text"},
            {"null row with a value", [](std::string& b) { b[95] = 1; },
             "at byte 88, column VR: row 1: a null row holds a value"},
            {"trailing garbage", [](std::string& b) { b += std::string(8, '\0'); },
             "at byte 96: 8 bytes of trailing garbage"},
        });
}

TEST(TDataPacketReader, RefusesMalformedGroups) {
    // Each group has an 8-byte head, its row count and the length of its sections: at 40 and 44
    // for the first, 88 and 92 for the second; the end holds 0 at 136 and the total at 140. A
    // length of 48 instead of 40 leaves 8 bytes over, while 32 ends the group at 48 + 32 = 80,
    // just where VR's value starts.
    ExpectRefusals(GroupedExample(),
                   {
                       {"no rows per group", [](std::string& b) { PutU32(b, 12, 0); },
                        "at byte 12: rows per group is 0"},
                       {"rows per group past the limit", [](std::string& b) { PutU32(b, 12, 0xFFFFFFFF); },
                        "at byte 12: rows per group is past the limit"},
                       {"a group larger than the header's", [](std::string& b) { PutU32(b, 40, 2); },
                        "at byte 40: a group of 2 rows, more than the 1 of each group"},
                       {"a group after a short one", [](std::string& b) { PutU32(b, 12, 2); },
                        "at byte 88: a group after one of 1 rows, fewer than the 2 of each group but the last"},
                       {"an end that counts other rows", [](std::string& b) { PutU32(b, 140, 3); },
                        "at byte 140: the packet ends with a row count of 3, but its groups hold 2"},
                       {"a group longer than its sections", [](std::string& b) { PutU32(b, 44, 48); },
                        "at byte 88: the group's sections end 8 bytes before its length says"},
                       {"a group shorter than its sections", [](std::string& b) { PutU32(b, 44, 32); },
                        "at byte 80, column VR: truncated: values needs 8 bytes, 0 left"},
                       {"a fault inside the second group", [](std::string& b) { b[128] = 1; },
                        "at byte 128, column VR: row 0: a null row holds a value"},
                       {"rows without columns",
                        [](std::string& b) {
                            // Dropping the 24 bytes of descriptors and padding brings the first
                            // group's head from 40 to 16, right after the header, so its row count
                            // of 1 is what gets refused.
                            PutU32(b, 8, 0);
                            b.erase(16, 24);
                        },
                        "at byte 16: 1 rows without columns"},
                       {"trailing garbage", [](std::string& b) { b += std::string(8, '\0'); },
                        "at byte 144: 8 bytes of trailing garbage"},
                   });
}

// As a client receives it, a packet comes in pieces; wherever they are cut,
// it reads as in one block, in place where a group lies within a piece.
TEST(TDataPacketReader, ReadsAPacketInPiecesWhereverTheyAreCut) {
    for (const std::string& bytes : {Example(), GroupedExample()}) {
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            auto held = std::make_shared<std::string>(bytes);
            const std::string_view all(*held);
            // Both pieces are views into the string that held owns, so the shared pointer is
            // passed with them; at a cut of 0 or of the full size one piece is empty.
            const TPacketTable t = TDataPacketReader::Read(TDataPacket(held, {all.substr(0, cut), all.substr(cut)}));
            ASSERT_EQ(t.RowCount(), 2u) << cut;
            EXPECT_EQ(t.String(0, 0), "01");
            EXPECT_EQ(t.String(0, 1), "é");
            EXPECT_EQ(t.Float(1, 0), 1.5);
            EXPECT_TRUE(t.IsNull(1, 1));
            if (bytes.size() == 144 && (cut == 88 || cut == 136)) {  // at the start of a group, the end
                // Byte 112 is where the second group's text starts; finding it at the same address
                // shows it was not copied. A cut at 88 puts that group at the start of the second
                // piece, one at 136 at the end of the first.
                EXPECT_EQ(t.String(0, 1).data(), all.data() + 112);
            }
        }
    }
}

TEST(TDataPacketReader, RefusesDecreasingOffsetsBadBooleansAndDatesOutOfRange) {
    TDataPacketWriter w({{"S", TFieldKind::String}, {"B", TFieldKind::Boolean}, {"D", TFieldKind::DateTime}});
    for (const char* text : {"ab", "c", "d"}) {
        w.AppendRow();
        w.SetString(0, text);
        w.SetBoolean(1, true);
        w.SetDateTime(2, TDateTime::EncodeDate(9999, 12, 31));
    }
    const std::string bytes(w.Finish().Bytes());
    // Header 16, descriptors 3 x 9 = 43, padded to 48; S: bitmap 48, offsets
    // 56 (0 2 3 4), texts 72; B: bitmap 80, values 88; D: bitmap 96, values 104.
    std::string decreasing = bytes;
    // Row 2's offset drops from 3 to 1, below the 2 of row 1 at byte 60.
    PutU32(decreasing, 64, 1);
    EXPECT_NE(RefusalOf(decreasing).find("at byte 64, column S: offset of row 2 is 1, before the previous one"),
              std::string::npos)
        << RefusalOf(decreasing);
    std::string boolean = bytes;
    boolean[89] = 2;
    EXPECT_NE(RefusalOf(boolean).find("at byte 89, column B: row 1: boolean is neither 0 nor 1"), std::string::npos)
        << RefusalOf(boolean);
    std::string late = bytes;
    // Row 1's date-time is the eight bytes from 112, low byte first, so 119 is its highest; 127
    // there makes it huge but keeps the sign bit clear.
    late[119] = 127;  // row 1 pushed past the year 9999
    EXPECT_NE(RefusalOf(late).find("at byte 112, column D: row 1: date-time out of range"), std::string::npos)
        << RefusalOf(late);
}

TEST(TDataPacketReader, TakesAPacketWithoutColumnsOrRows) {
    const TPacketTable none = TDataPacketReader::Read(TDataPacketWriter({}).Finish());
    EXPECT_EQ(none.ColumnCount(), 0u);
    const TPacketTable empty = TDataPacketReader::Read(TDataPacketWriter({{"A", TFieldKind::String}}).Finish());
    EXPECT_EQ(empty.RowCount(), 0u);
    EXPECT_EQ(empty.ColumnCount(), 1u);
    // Zero bytes are no packet: even one without columns or rows carries a header.
    EXPECT_NE(RefusalOf(""), "accepted");
}
