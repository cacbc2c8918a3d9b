/*
 * Exercises a client dataset through its public calls: loading packets, moving the current row,
 * reading fields, sorting, refusing bad packets and notifying links. Many tests load the same
 * three rows into the fixture's dataset, then compare record numbers, field texts and counts. The
 * fixture holds Brazilian format settings while a test runs, and the expected decimal commas and
 * day-first dates rest on them. Tests about ownership and destruction build their own components
 * under a local owner. Failures are compared by message where the wording matters and by exception
 * type elsewhere.
 */
#include "dataset/TClientDataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ErrorOf.h"
#include "PendingDataSet.h"
#include "PendingListPacket.h"
#include "TFormatSettingsScope.h"
#include "core/Exceptions.h"
#include "data/EDatabaseError.h"
#include "data/TDataPacketWriter.h"
#include "dataset/TDataLink.h"
#include "dataset/TDataSource.h"
#include "dataset/TIntegerField.h"
#include "format/TFormatSettings.h"

namespace {

const TDateTime kIssued = TDateTime::Encode({2026, 12, 1, 10, 15, 0});

// The rows differ where the tests need it: the second has no value while the third has a real
// zero, the second's date has no time of day, and the statuses 0, 1 and 5 sort differently from
// the values. The keys have 44 digits and end in 11, 22 and 33, which is how the sorting test
// tells the rows apart.
std::vector<TPendingRow> ThreeNotes() {
    return {
        {"35261200000000000000550010000000011000000011", "Alfa Comércio Ltda", kIssued, "0", "1", 1500.5},
        {"35261200000000000000550010000000021000000022", "Beta Indústria S/A", TDateTime::EncodeDate(2026, 12, 2), "1",
         "0", std::nullopt},
        {"35261200000000000000550010000000031000000033", "Gama", kIssued, "5", "6", 0.0},
    };
}

class TClientDataSetTest : public ::testing::Test {
protected:
    TPendingDataSet cds;
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
};

}  // namespace

TEST_F(TClientDataSetTest, ClosedUntilTheFirstPacket) {
    TClientDataSet& ds = *cds.DataSet;
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.RecNo(), 0);
    // State queries answer on a closed dataset, but moving, emptying or reading a field throws,
    // and the message names the dataset and, for a field, the field too.
    EXPECT_EQ(ErrorOf([&] { ds.Next(); }),
              "cdsPendencias: não é possível percorrer o conjunto de dados, pois ele está fechado.");
    EXPECT_EQ(ErrorOf([&] { ds.EmptyDataSet(); }),
              "cdsPendencias: não é possível esvaziar o conjunto de dados, pois ele está fechado.");
    EXPECT_EQ(ErrorOf([&] { cds.Key->AsString(); }),
              "Campo NRACESSONFE de cdsPendencias: não é possível ler o conjunto de dados, pois ele está fechado.");
}

TEST_F(TClientDataSetTest, LoadsAndNavigates) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    ASSERT_TRUE(ds.Active());
    EXPECT_FALSE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(cds.Name->AsString(), "Alfa Comércio Ltda");

    std::vector<std::string> names;
    // Eof turns true only when Next is tried on the last row, not on arriving there. The loop
    // therefore still collects Gama before it ends, with RecNo left at 3.
    for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(cds.Name->AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Alfa Comércio Ltda", "Beta Indústria S/A", "Gama"}));
    EXPECT_EQ(ds.RecNo(), 3) << "Next on the last row stays there";
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Eof());
    ds.First();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(cds.Status->AsString(), "5");
    ds.SetRecNo(2);
    EXPECT_EQ(cds.Issued->AsDateTime(), TDateTime::EncodeDate(2026, 12, 2));
    // Record numbers run from 1 to 3 here. One outside the range throws before anything moves, so
    // the current row is still 2 afterwards.
    EXPECT_EQ(ErrorOf([&] { ds.SetRecNo(4); }), "cdsPendencias: não há registro 4; o conjunto de dados tem 3.");
    EXPECT_EQ(ds.RecNo(), 2);

    ASSERT_EQ(ds.FieldCount(), 8);
    EXPECT_EQ(ds.Fields(0), cds.Key);
    EXPECT_EQ(ds.Fields(7), cds.CompanyName);
    EXPECT_EQ(ds.FieldByName("VRNOTAFISC"), cds.Value);
    // Field names are matched with their case. FindField answers a miss with null, while
    // FieldByName throws, so only the first suits a field that may be absent.
    EXPECT_EQ(ds.FindField("vrnotafisc"), nullptr);
    EXPECT_EQ(ErrorOf([&] { ds.FieldByName("NRNOTA"); }), "cdsPendencias: não há campo com o nome NRNOTA.");
}

TEST_F(TClientDataSetTest, NullIsNotZero) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    ds.SetRecNo(2);
    EXPECT_TRUE(cds.Value->IsNull());
    EXPECT_EQ(cds.Value->AsString(), "");
    EXPECT_EQ(cds.Value->DisplayText(), "");
    // A null reads as 0 through AsFloat, just like the real zero in row 3, so code that must tell
    // them apart has to ask IsNull.
    EXPECT_EQ(cds.Value->AsFloat(), 0);
    ds.SetRecNo(3);
    EXPECT_FALSE(cds.Value->IsNull());
    EXPECT_EQ(cds.Value->AsString(), "0");
    ds.First();
    EXPECT_EQ(cds.Value->AsString(), "1500,5");
    EXPECT_EQ(cds.Issued->DisplayText(), "01/12/2026 10:15:00");
    ds.Next();
    EXPECT_EQ(cds.Issued->DisplayText(), "02/12/2026") << "midnight shows the date alone";
    EXPECT_FALSE(cds.Key->IsNull());
    // No conversion is attempted between unlike kinds: a key is refused as a number although it
    // consists of digits, and an amount is refused as a date.
    EXPECT_THROW(cds.Key->AsFloat(), EConvertError);
    EXPECT_THROW(cds.Value->AsDateTime(), EConvertError);
}

TEST_F(TClientDataSetTest, EmptyDataSetRemovesEveryRowAndStaysActive) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    ds.Last();
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    // With no rows left, RecNo is 0 and both Bof and Eof hold, so a loop that tests Eof first does
    // not run its body.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    // Unlike on a closed dataset, reading a field of an active empty one gives null and Next does
    // nothing. Asking for a row by index still throws, because not even row 0 exists.
    EXPECT_TRUE(cds.Key->IsNull());
    EXPECT_EQ(cds.Key->AsString(), "");
    ds.Next();
    EXPECT_THROW(cds.Key->DisplayTextAt(0), EDatabaseError);
    ds.SetData(PendingListPacket(ThreeNotes()));
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(TClientDataSetTest, DisplayTextAtReadsTheDrawnRowWithoutMovingTheCurrentOne) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    ds.SetRecNo(2);
    std::vector<std::string> seen;
    // Each call is logged as the incoming text in brackets, the sender's value, d for display or e
    // for editing, and the current record number. The entry ending in 0d2 thus means row value 0,
    // drawn for display while record 2 stays current.
    cds.Status->OnGetText = [&](TField* sender, std::string& text, bool displayText) {
        seen.push_back("[" + text + "]" + sender->AsString() + (displayText ? "d" : "e") +
                       std::to_string(sender->DataSet()->RecNo()));
        if (sender->AsString() == "5") throw Exception("handler failed");
        // Name is read here without a row of its own, yet it must follow the row being drawn. The
        // temporary row therefore applies to the whole dataset and not just to the sender.
        text = "status " + sender->AsString() + " of " + cds.Name->AsString();
    };
    // Row indexes start at 0 while RecNo starts at 1: index 0 is Alfa although record 2, Beta, is
    // current.
    EXPECT_EQ(cds.Status->DisplayTextAt(0), "status 0 of Alfa Comércio Ltda");
    EXPECT_EQ(cds.Status->DisplayTextAt(1), "status 1 of Beta Indústria S/A");
    EXPECT_THROW(cds.Status->DisplayTextAt(2), Exception);
    // Text goes through the same handler with displayText false and reads the current row, which
    // gives the e in the last log entry.
    EXPECT_EQ(cds.Status->Text(), "status 1 of Beta Indústria S/A");
    EXPECT_EQ(seen, (std::vector<std::string>{"[]0d2", "[]1d2", "[]5d2", "[]1e2"}))
        << "text arrives empty, the current row stays 2";
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(cds.Status->AsString(), "1") << "the row being read returns after a failing handler";
    EXPECT_EQ(cds.Name->AsStringAt(2), "Gama");
    EXPECT_EQ(cds.Key->DisplayTextAt(2), "35261200000000000000550010000000031000000033");
    EXPECT_EQ(ErrorOf([&] { cds.Key->DisplayTextAt(3); }),
              "Campo NRACESSONFE de cdsPendencias: não há linha 3; o conjunto de dados tem 3.");
    EXPECT_THROW(cds.Key->DisplayTextAt(-1), EDatabaseError);
}

TEST_F(TClientDataSetTest, TakesRowGroupsAsOneTable) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(GroupedPendingListPacket(ThreeNotes(), 2));
    ASSERT_EQ(ds.RecordCount(), 3);
    // Going to the last row and back to row 2 checks that record numbers, the null and the text
    // still line up when the rows arrive in groups.
    ds.Last();
    EXPECT_EQ(cds.Name->AsString(), "Gama");
    ds.SetRecNo(2);
    EXPECT_TRUE(cds.Value->IsNull());
    EXPECT_EQ(cds.Name->AsString(), "Beta Indústria S/A");
}

TEST_F(TClientDataSetTest, RefusedPacketsKeepThePreviousContents) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    ds.SetRecNo(2);

    // Gives the pending list's columns in the fixture's field order, less the named one. In the
    // full list index 5 is VRNOTAFISC and index 6 is CDEMPRESA, the two columns altered below.
    auto without = [](const char* dropped) {
        std::vector<TPacketColumn> columns = {
            {"NRACESSONFE", TFieldKind::String, 50}, {"NMRAZSOCEMIT", TFieldKind::String, 250},
            {"DTEMISSAO", TFieldKind::DateTime},     {"IDSTATUSMANIF", TFieldKind::String, 1},
            {"IDSITUACAO", TFieldKind::String, 1},   {"VRNOTAFISC", TFieldKind::Float},
            {"CDEMPRESA", TFieldKind::String, 2},    {"NMEMPRESA", TFieldKind::String, 40}};
        std::erase_if(columns, [&](const TPacketColumn& c) { return c.Name == dropped; });
        return columns;
    };
    auto packetOf = [](std::vector<TPacketColumn> columns, const std::function<void(TDataPacketWriter&)>& fill) {
        TDataPacketWriter w(std::move(columns));
        fill(w);
        return w.Finish();
    };
    std::vector<TPacketColumn> wrongKind = without("");
    wrongKind[5].Kind = TFieldKind::String;
    std::vector<TPacketColumn> unlimited = without("");
    // With size 0 the writer accepts a three-character text, so the refusal has to come from the
    // dataset measuring each value against the field's own size of 2.
    unlimited[6].Size = 0;
    const std::string good(PendingListPacket(ThreeNotes()).Bytes());
    const std::string grouped(GroupedPendingListPacket(ThreeNotes(), 2).Bytes());
    std::string badText = good;
    // The byte FF cannot occur in UTF-8. It replaces the G in place, so the packet keeps its
    // length and layout and only the text check can fail.
    badText[badText.find("Gama")] = '\xFF';

    const struct {
        const char* what;
        TDataPacket packet;
        std::string refusal;
    } cases[] = {
        {"missing field", packetOf(without("DTEMISSAO"), [](auto&) {}),
         "cdsPendencias: o pacote de dados recebido não tem o campo DTEMISSAO."},
        {"another kind", packetOf(wrongKind, [](auto&) {}),
         "cdsPendencias: o campo VRNOTAFISC é do tipo número, mas o pacote de dados o traz como texto."},
        {"text longer than Size",
         packetOf(unlimited,
                  [](TDataPacketWriter& w) {
                      w.AppendRow();
                      w.AppendRow();
                      w.SetString(6, "123");
                  }),
         "cdsPendencias: o campo CDEMPRESA comporta 2 caracteres, mas a linha 1 do pacote de dados traz um texto mais "
         "longo."},
        {"empty bytes", TDataPacket(),
         "cdsPendencias: o pacote de dados recebido é inválido (Invalid data packet at byte 0: truncated"},
        {"truncated", TDataPacket(good.substr(0, good.size() - 8)), "truncated"},
        {"trailing garbage", TDataPacket(good + std::string(8, '\0')), "8 bytes of trailing garbage"},
        {"invalid UTF-8", TDataPacket(badText), "column NMRAZSOCEMIT: text is not valid UTF-8"},
        {"row groups without their end", TDataPacket(grouped.substr(0, grouped.size() - 8)), "truncated"},
    };
    // The cases share one open dataset, so a refusal that changed the rows or the current record
    // would show at once. Messages are searched for a part, since some cases give only the telling
    // piece. The second SetData runs only when the expectation fails, to print the actual message.
    for (const auto& c : cases) {
        EXPECT_NE(ErrorOf([&] { ds.SetData(c.packet); }).find(c.refusal), std::string::npos)
            << c.what << ": " << ErrorOf([&] { ds.SetData(c.packet); });
        EXPECT_TRUE(ds.Active()) << c.what;
        EXPECT_EQ(ds.RecordCount(), 3) << c.what;
        EXPECT_EQ(ds.RecNo(), 2) << c.what;
        EXPECT_EQ(cds.Name->AsString(), "Beta Indústria S/A") << c.what;
    }

    // A refused first packet must not open the dataset either.
    TPendingDataSet closed;
    EXPECT_THROW(closed.DataSet->SetData(TDataPacket()), EDatabaseError);
    EXPECT_FALSE(closed.DataSet->Active());
}

TEST_F(TClientDataSetTest, TakesWiderColumnsWhoseValuesFitAndCarriesUndeclaredOnes) {
    TClientDataSet& ds = *cds.DataSet;
    // EXTRA stands first and shifts the other columns by one, so the load succeeds only if columns
    // are matched to fields by name and not by position.
    TDataPacketWriter w({{"EXTRA", TFieldKind::Boolean},
                         {"NRACESSONFE", TFieldKind::String, 0},
                         {"NMRAZSOCEMIT", TFieldKind::String, 250},
                         {"DTEMISSAO", TFieldKind::DateTime},
                         {"IDSTATUSMANIF", TFieldKind::String, 10},
                         {"IDSITUACAO", TFieldKind::String, 1},
                         {"VRNOTAFISC", TFieldKind::Float},
                         {"CDEMPRESA", TFieldKind::String, 2},
                         {"NMEMPRESA", TFieldKind::String, 40}});
    w.AppendRow();
    w.SetBoolean(0, true);
    w.SetString(1, "chave");
    // The status field has size 1 and this letter takes two bytes in UTF-8, so sizes count
    // characters. The column's declared width of 10 does not matter as long as the value fits.
    w.SetString(4, "ç");
    ds.SetData(w.Finish());
    EXPECT_EQ(cds.Key->AsString(), "chave");
    EXPECT_EQ(cds.Status->AsString(), "ç");
    EXPECT_EQ(ds.FieldCount(), 8);
    EXPECT_EQ(ds.FindField("EXTRA"), nullptr);
}

TEST_F(TClientDataSetTest, RefusesFieldListsThatCannotBeMatched) {
    TComponent owner(nullptr);
    auto* ds = new TClientDataSet(&owner);
    auto* a = new TIntegerField(&owner);
    a->SetDataSet(ds);
    EXPECT_THROW(ds->SetData(TDataPacketWriter({{"N", TFieldKind::Integer}}).Finish()), EDatabaseError)
        << "a field without FieldName";
    a->SetFieldName("N");
    auto* b = new TIntegerField(&owner);
    b->SetDataSet(ds);
    b->SetFieldName("N");
    // This dataset was given no name, so its message starts with the class name instead.
    EXPECT_EQ(ErrorOf([&] {
                  ds->SetData(TDataPacketWriter({{"N", TFieldKind::Integer}}).Finish());
              }),
              "TClientDataSet: há dois campos com o nome N.");
    // Destroying b takes it out of the field list, which leaves one field called N, and the same
    // packet is now accepted.
    delete b;
    ds->SetData(TDataPacketWriter({{"N", TFieldKind::Integer}}).Finish());
    EXPECT_EQ(ds->FieldCount(), 1);
    // The field list is fixed while the dataset is active: renaming, detaching and adding a field
    // all throw. After Close the same rename goes through.
    EXPECT_THROW(a->SetFieldName("M"), EDatabaseError) << "renaming a field of an active dataset";
    EXPECT_THROW(a->SetDataSet(nullptr), EDatabaseError);
    EXPECT_THROW(TIntegerField(&owner).SetDataSet(ds), EDatabaseError);
    ds->Close();
    EXPECT_FALSE(ds->Active());
    a->SetFieldName("M");
}

TEST_F(TClientDataSetTest, LinksHearEveryChangeThroughTheirDataSource) {
    TComponent owner(nullptr);
    auto* ds = new TClientDataSet(&owner);
    auto* field = new TStringField(&owner);
    field->SetDataSet(ds);
    field->SetFieldName("NRACESSONFE");
    auto* source = new TDataSource(&owner);
    std::vector<TDataChange> changes;
    TDataLink link([&](TDataChange c) { changes.push_back(c); });
    link.SetDataSource(source);
    source->SetDataSet(ds);
    EXPECT_EQ(link.DataSet(), ds);
    TDataPacketWriter w({{"NRACESSONFE", TFieldKind::String, 20}});
    w.AppendRow();
    w.AppendRow();
    ds->SetData(w.Finish());
    ds->Next();
    ds->Next();  // at the end already: no move
    field->SetVisible(false);
    ds->EmptyDataSet();
    // In order: attaching the dataset gives Contents, loading gives Contents, the first Next gives
    // Row, hiding the field gives Fields, and emptying gives Row and then Contents.
    EXPECT_EQ(changes, (std::vector<TDataChange>{TDataChange::Contents, TDataChange::Contents, TDataChange::Row,
                                                 TDataChange::Fields, TDataChange::Row, TDataChange::Contents}));
    changes.clear();
    // The source and the field belong to owner, not to the dataset, so they outlive it and must
    // have their pointers to it cleared.
    delete ds;
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(field->DataSet(), nullptr);
    EXPECT_EQ(changes, std::vector<TDataChange>{TDataChange::Contents});
    delete source;
    EXPECT_EQ(link.DataSource(), nullptr) << "the link let go of the destroyed source";
}

TEST_F(TClientDataSetTest, LinksAndSourcesDieInEitherOrder) {
    auto source = std::make_unique<TDataSource>(nullptr);
    int heard = 0;
    auto first = std::make_unique<TDataLink>([&](TDataChange) { ++heard; });
    TDataLink second([&](TDataChange) {
        ++heard;
        first.reset();  // a handler that drops another link
    });
    // The order of attaching matters: second is told first and destroys first before its turn
    // comes. Told the other way round, both would count and heard would be 2. The source must
    // therefore cope with links that vanish while it is notifying.
    second.SetDataSource(source.get());
    first->SetDataSource(source.get());
    source->SetDataSet(cds.DataSet);
    EXPECT_EQ(heard, 1) << "the dropped link hears nothing more";
    source.reset();
    EXPECT_EQ(second.DataSource(), nullptr);
}

TEST_F(TClientDataSetTest, FieldsLeaveTheirDataSetWhenDestroyed) {
    TComponent owner(nullptr);
    auto* ds = new TClientDataSet(&owner);
    auto* field = new TFloatField(&owner);
    field->SetParentComponent(ds);
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_EQ(field->DisplayLabel(), "");
    field->SetFieldName("VRNOTAFISC");
    // The label follows the field name until one is set explicitly.
    EXPECT_EQ(field->DisplayLabel(), "VRNOTAFISC");
    field->SetDisplayLabel("Valor");
    EXPECT_EQ(field->DisplayLabel(), "Valor");
    EXPECT_EQ(field->DisplayWidth(), 14) << "an amount up to 999.999.999,99";
    delete field;
    EXPECT_EQ(ds->FieldCount(), 0);
    // A plain component cannot hold fields, so it is refused as a parent.
    EXPECT_THROW(TFloatField(&owner).SetParentComponent(&owner), EDatabaseError);
}

TEST_F(TClientDataSetTest, AnOrderThatCannotHoldIsDroppedAndTheCurrentNoteStays) {
    TClientDataSet& ds = *cds.DataSet;
    ds.SetData(PendingListPacket(ThreeNotes()));
    // Joins the last two digits of each key in the present order. It reads by row index, so the
    // current record does not move.
    auto keyEnds = [&] {
        std::string ends;
        for (int row = 0; row < ds.RecordCount(); ++row) ends += cds.Key->AsStringAt(row).substr(42) + " ";
        return ends;
    };
    TPendingDataSet other;
    // The other fixture's field has the same name as one of this dataset's, yet it is refused: the
    // sort field must belong to this dataset.
    EXPECT_EQ(ErrorOf([&] { ds.SortBy(other.Name); }), "cdsPendencias: não há campo com o nome NMRAZSOCEMIT.");

    // A handler that fails while the rows are sorted: the order stays as it was.
    bool fail = true;
    cds.Status->OnGetText = [&](TField* field, std::string& text, bool) {
        if (fail && field->AsString() == "5") throw Exception("handler failed");
        text = field->AsString();
    };
    ds.SortBy(cds.Value, true);
    // Descending by value gives 1500.5, then 0, then the null, so a null ranks below zero.
    EXPECT_EQ(keyEnds(), "11 33 22 ");
    // Sorting by status calls the handler, which throws at value 5. Both the sort field and the
    // row order remain those of the earlier sort by value.
    EXPECT_THROW(ds.SortBy(cds.Status), Exception);
    EXPECT_EQ(ds.SortField(), cds.Value);
    EXPECT_EQ(keyEnds(), "11 33 22 ");
    // A new packet it cannot sort is taken in its own order, without the order.
    fail = false;
    ds.SortBy(cds.Status, true);
    EXPECT_EQ(keyEnds(), "33 22 11 ");
    fail = true;
    // Unlike a refused packet, this one is taken although SetData throws: its rows stay loaded in
    // their own order and the sort field is dropped.
    EXPECT_THROW(ds.SetData(PendingListPacket(ThreeNotes())), Exception);
    EXPECT_EQ(ds.SortField(), nullptr);
    EXPECT_EQ(keyEnds(), "11 22 33 ");

    // The field of the order destroyed: the packet's order, the current note current.
    fail = false;
    ds.SortBy(cds.Name, true);
    ds.SetRecNo(1);
    EXPECT_EQ(cds.Key->AsString().substr(42), "33");
    ds.Close();
    ds.SetData(PendingListPacket(ThreeNotes()));
    EXPECT_EQ(keyEnds(), "33 22 11 ") << "the order held through closing";
    ds.SetRecNo(2);
    // Detaching a field from an active dataset throws, but destroying one is allowed. Note 22 is
    // second in the descending order and in the packet's, so RecNo stays 2. The fixture's Name
    // pointer dangles from here on and must not be used again.
    delete cds.Name;
    EXPECT_EQ(ds.SortField(), nullptr);
    EXPECT_EQ(keyEnds(), "11 22 33 ");
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(cds.Key->AsString().substr(42), "22");
}
