// Loading the pending list, drawing one page of it, and what it holds in
// memory, each beside its reference measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "PairedTiming.h"
#include "PendingListPacket.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"
#include "format/FormatFloat.h"

namespace {

constexpr std::string_view CompanyName = "Empresa Matriz de Testes Ltda";

// Notes as the server sends them: 44-digit access keys, names of about 40
// characters with some accents, one-character codes, a value missing now and then.
std::vector<TPendingRow> PendingRows(int rows) {
    static const char* const words[] = {"Comércio", "Indústria",   "Distribuidora", "Alimentos", "São Paulo", "Ltda",
                                        "S/A",      "Transportes", "Agropecuária",  "Serviços",  "Norte",     "Brasil"};
    std::mt19937 random(42);
    std::vector<TPendingRow> out(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        TPendingRow& row = out[static_cast<std::size_t>(r)];
        row.Key.clear();  // made here, not the default note's
        row.Name.clear();
        for (int i = 0; i < 44; ++i) row.Key += static_cast<char>('0' + random() % 10);
        while (row.Name.size() < 36) row.Name += std::string(words[random() % 12]) + " ";
        row.Issued = TDateTime::FromUnixMilliseconds(1'790'000'000'000LL + r * 60'000LL);
        row.Status = std::string(1, static_cast<char>('0' + random() % 6));
        row.Situation = std::string(1, static_cast<char>('0' + random() % 7));
        row.Value = random() % 20 != 0 ? std::optional<double>(static_cast<double>(random() % 10'000'000) / 100.0)
                                       : std::nullopt;
        row.CompanyName = CompanyName;
    }
    return out;
}

struct TPacketWithRaw {
    TDataPacket Packet;
    std::size_t RawBytes = 0;  // the field values alone
};

// A row's field values alone.
std::size_t RawBytes(const TPendingRow& row) {
    return row.Key.size() + row.Name.size() + (row.Issued ? 8 : 0) + row.Status.size() + row.Situation.size() +
           (row.Value ? 8 : 0) + row.CompanyCode.size() + row.CompanyName.size();
}

TPacketWithRaw PendingPacket(int count) {
    const std::vector<TPendingRow> rows = PendingRows(count);
    TPacketWithRaw out{PendingListPacket(rows)};
    for (const TPendingRow& row : rows) out.RawBytes += RawBytes(row);
    return out;
}

// A note as a client holds it after the generic msgpack unpack: its own
// copies of the texts, the issue moment as the msgpack timestamp gives it
// (a timespec: the library's own form of it).
struct TGenericRow {
    std::string Key, Name;
    std::optional<timespec> Issued;
    std::string Status, Situation;
    std::optional<double> Value;
    std::string CompanyCode, CompanyName;
    MSGPACK_DEFINE_ARRAY(Key, Name, Issued, Status, Situation, Value, CompanyCode, CompanyName);
};

// The same notes the generic way: a msgpack array of one array per row,
// nil for a missing value, dates as msgpack timestamps.
msgpack::sbuffer GenericRows(int count) {
    std::vector<TGenericRow> generic;
    for (const TPendingRow& row : PendingRows(count)) {
        std::optional<timespec> issued;
        if (row.Issued) {
            const std::int64_t ms = row.Issued->UnixMilliseconds();
            issued = timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000 * 1'000'000)};
        }
        generic.push_back({row.Key, row.Name, issued, row.Status, row.Situation, row.Value, row.CompanyCode,
                           row.CompanyName});
    }
    msgpack::sbuffer bytes;
    msgpack::pack(bytes, generic);
    return bytes;
}

const msgpack::sbuffer& BigGenericRows() {
    static const msgpack::sbuffer bytes = GenericRows(100'000);
    return bytes;
}

// msgpack::unpack to an object, then every value converted to the row's.
std::size_t UnpackGenericRows(const msgpack::sbuffer& bytes) {
    const msgpack::object_handle unpacked = msgpack::unpack(bytes.data(), bytes.size());
    std::vector<TGenericRow> rows;
    unpacked.get().convert(rows);
    return rows.size();
}

// Version 2 as the server streams getPendencias: groups of 2,048 rows, each
// handed to a sink as it closes (here one that only counts its bytes).
std::size_t StreamPendingList(const std::vector<TPendingRow>& rows) {
    std::size_t bytes = 0;
    const TDataPacket rest = GroupedPendingListPacket(rows, 2048, TTextCheck::DoneByCaller,
                                                      [&bytes](TDataPacket group) { bytes += group.Size(); });
    return bytes + rest.Size();
}

// The least any writer does with the same rows: every value copied, back to
// back, into one buffer of their RawBytes.
std::size_t CopyPendingRows(const std::vector<TPendingRow>& rows, std::vector<char>& to) {
    char* at = to.data();
    auto put = [&](const void* bytes, std::size_t size) {
        std::memcpy(at, bytes, size);
        at += size;
    };
    for (const TPendingRow& row : rows) {
        for (const std::string* text :
             {&row.Key, &row.Name, &row.Status, &row.Situation, &row.CompanyCode, &row.CompanyName})
            put(text->data(), text->size());
        if (row.Issued) {
            const std::int64_t issued = row.Issued->UnixMilliseconds();
            put(&issued, sizeof issued);
        }
        if (row.Value) put(&*row.Value, sizeof *row.Value);
    }
    benchmark::ClobberMemory();
    return static_cast<std::size_t>(at - to.data());
}

// The writer's share of a getPendencias call of 100,000 notes, whose texts
// the server's store checked already: version 1 whole (argument 1), or
// version 2 streamed (argument 2), which is on the critical path of the
// call. Its time per row is the counter per_row; write_per_copy compares it
// with CopyPendingRows, timed in the same iterations.
void BM_WritePendingList(benchmark::State& state) {
    const std::vector<TPendingRow> rows = PendingRows(100'000);
    std::size_t raw = 0;
    for (const TPendingRow& row : rows) raw += RawBytes(row);
    std::vector<char> copy(raw);
    std::size_t bytes = 0;
    TPairedTiming timing({"write", "copy"});
    for (auto _ : state) {
        timing.Time(1, [&] { benchmark::DoNotOptimize(CopyPendingRows(rows, copy)); });
        state.SetIterationTime(timing.Time(0, [&] {
            bytes = state.range(0) == 2 ? StreamPendingList(rows)
                                        : PendingListPacket(rows, TTextCheck::DoneByCaller).Size();
        }));
    }
    timing.Report(state);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(rows.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePendingList)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(MinMaxAggregates);

void CopyBytes(std::string_view bytes, std::vector<char>& copy) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
}

const TPacketWithRaw& BigPacket() {
    static const TPacketWithRaw packet = PendingPacket(100'000);
    return packet;
}

// The same notes in version 2, held as a client receives them streamed: the
// head and first group in one block, each later group in one of its own.
TDataPacket ReceivedInGroups(const TDataPacket& grouped) {
    auto blocks = std::make_shared<std::vector<std::string>>();
    const std::string_view bytes = grouped.Bytes();
    std::size_t at = 16, start = 0;
    for (std::uint32_t c = 0, columns = 0; c <= columns; ++c) {  // the descriptors, to the first group
        if (c == 0) {
            std::memcpy(&columns, bytes.data() + 8, 4);
            if (columns == 0) break;
            continue;
        }
        std::uint16_t name = 0;
        std::memcpy(&name, bytes.data() + at + 2, 2);
        at += 8 + name;
    }
    at = (at + 7) / 8 * 8;
    for (;;) {
        std::uint32_t rows = 0, length = 0;
        std::memcpy(&rows, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 4, 4);
        at += 8 + (rows == 0 ? 0 : length);
        blocks->emplace_back(bytes.substr(start, at - start));
        start = at;
        if (rows == 0) break;
    }
    const std::vector<std::string_view> pieces(blocks->begin(), blocks->end());
    return TDataPacket(std::move(blocks), pieces);
}

const TDataPacket& BigGroupedPacket() {
    static const TDataPacket packet = ReceivedInGroups(GroupedPendingListPacket(PendingRows(100'000), 2048));
    return packet;
}

// The pending list's dataset with the screen's three display-text handlers:
// message lookups for the two codes and FormatFloat for the value.
class TPendingScreen {
public:
    TPendingScreen() : owner_(nullptr), dataSet_(new TClientDataSet(&owner_)) {
        key_ = Add<TStringField>("NRACESSONFE", 50);
        name_ = Add<TStringField>("NMRAZSOCEMIT", 250);
        issued_ = Add<TDateTimeField>("DTEMISSAO");
        status_ = Add<TStringField>("IDSTATUSMANIF", 1);
        situation_ = Add<TStringField>("IDSITUACAO", 1);
        value_ = Add<TFloatField>("VRNOTAFISC");
        Add<TStringField>("CDEMPRESA", 2);
        Add<TStringField>("NMEMPRESA", 40);
        for (int i = 0; i <= 6; ++i)
            messages_["SITU_" + std::to_string(i)] = "Situação da nota número " + std::to_string(i);
        for (int i = 0; i <= 5; ++i) messages_["MANI_" + std::to_string(i)] = "Manifestação " + std::to_string(i);
        situation_->OnGetText = [this](TField* sender, std::string& text, bool) { Lookup(sender, "SITU_", '6', text); };
        status_->OnGetText = [this](TField* sender, std::string& text, bool) { Lookup(sender, "MANI_", '5', text); };
        value_->OnGetText = [](TField* sender, std::string& text, bool) {
            if (!sender->IsNull()) text = FormatFloat("#,##0.00", sender->AsFloat());
        };
    }

    TClientDataSet& DataSet() { return *dataSet_; }
    // The grid's columns, in its order.
    std::vector<TField*> Columns() const { return {key_, name_, issued_, value_, status_, situation_}; }

private:
    template <class F>
    F* Add(const char* name, int size = 0) {
        auto* field = new F(&owner_);
        field->SetDataSet(dataSet_);
        field->SetFieldName(name);
        if constexpr (std::is_same_v<F, TStringField>) field->SetSize(size);
        return field;
    }

    void Lookup(TField* sender, const char* prefix, char last, std::string& text) const {
        const std::string code = sender->AsString();
        if (code.empty() || code[0] < '0' || code[0] > last) return;
        text = messages_.at(prefix + code.substr(0, 1));
    }

    TComponent owner_;
    TClientDataSet* dataSet_;
    TStringField *key_, *name_, *status_, *situation_;
    TDateTimeField* issued_;
    TFloatField* value_;
    std::map<std::string, std::string> messages_;
};

// The time is the load's, of version 1 (argument 1) or of version 2 in
// groups of 2,048 as a streamed reply arrives (argument 2); the generic
// unpack of the same rows and a copy of the packet's bytes run in the same
// iterations, for the counters load_per_generic_unpack and load_per_memcpy.
void BM_LoadPendingList(benchmark::State& state) {
    const TPacketWithRaw& big = BigPacket();
    const TDataPacket& packet = state.range(0) == 2 ? BigGroupedPacket() : big.Packet;
    const msgpack::sbuffer& generic = BigGenericRows();
    const std::string_view bytes = big.Packet.Bytes();
    std::vector<char> copy(bytes.size());
    TPendingScreen screen;
    TPairedTiming timing({"load", "generic_unpack", "memcpy"});
    for (auto _ : state) {
        timing.Time(1, [&] { benchmark::DoNotOptimize(UnpackGenericRows(generic)); });
        timing.Time(2, [&] { CopyBytes(bytes, copy); });
        state.SetIterationTime(timing.Time(0, [&] {
            screen.DataSet().SetData(packet);
            benchmark::DoNotOptimize(screen.DataSet().RecordCount());
        }));
    }
    timing.Report(state);
    const double held = static_cast<double>(screen.DataSet().HeldBytes());
    state.counters["rows"] = screen.DataSet().RecordCount();
    state.counters["held_bytes"] = held;
    state.counters["raw_value_bytes"] = static_cast<double>(big.RawBytes);
    state.counters["held_per_raw"] = held / static_cast<double>(big.RawBytes);
    state.counters["generic_bytes"] = static_cast<double>(generic.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadPendingList)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(MinMaxAggregates);

// The references for loading, each alone: a plain copy of the same packet's
// bytes, and the generic unpack of the same rows.
void BM_MemcpyPendingPacket(benchmark::State& state) {
    const std::string_view bytes = BigPacket().Packet.Bytes();
    std::vector<char> copy(bytes.size());
    for (auto _ : state) CopyBytes(bytes, copy);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyPendingPacket)->Unit(benchmark::kMillisecond);

void BM_GenericUnpackPendingRows(benchmark::State& state) {
    const msgpack::sbuffer& generic = BigGenericRows();
    std::size_t rows = 0;
    for (auto _ : state) benchmark::DoNotOptimize(rows = UnpackGenericRows(generic));
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(generic.size()));
}
BENCHMARK(BM_GenericUnpackPendingRows)->Unit(benchmark::kMillisecond);

// One screen page, 30 rows by the grid's 6 columns, in the middle of a table
// of 100 or 100,000 rows: the cost must not grow with the table.
void BM_DisplayOnePage(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TPendingScreen screen;
    screen.DataSet().SetData(rows == 100'000 ? BigPacket().Packet : PendingPacket(rows).Packet);
    const std::vector<TField*> columns = screen.Columns();
    const int top = rows / 2 - 15;
    for (auto _ : state) {
        for (int row = top; row < top + 30; ++row)
            for (TField* field : columns) benchmark::DoNotOptimize(field->DisplayTextAt(row));
    }
    state.counters["cells"] = 180;
}
BENCHMARK(BM_DisplayOnePage)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
