// A full answer of the DF-e distribution (50 procNFe, the most it carries)
// read from a local reply: the envelope parsed and checked against
// retDistDFeInt, each docZip in turn unpacked (base64, gzip), checked
// against procNFe 4.00 and read, against the store's own batch write of the
// same 50 notes (a dry run, so that every iteration finds the store as it
// was). The ratio answer_per_store_batch is what the authority's format
// costs on top of the store's work.
//
// BM_ApplyAnswerOf50ProcNFe_AgainstTheStoreBatch measures what the fetch
// achieves: the same answer read as the fetch reads it (ReadDocZips) and its
// documents applied into the store in their transaction, committed, against
// the store's own batch write of 50 other new notes, committed too; both on
// the SQLite store the server opens, with fresh keys and NSUs each
// iteration, made outside the timing. applied_per_store_batch at or below 2
// means documents are applied at least half as fast as the store writes
// notes.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "DfeTestDocuments.h"
#include "PairedTiming.h"
#include "TTempDir.h"
#include "dfe/TDistributionClient.h"
#include "store/TStore.h"

namespace {

constexpr int kDocuments = 50;
constexpr const char* kCompany = "01";
constexpr const char* kIe = "110042490114";

// Reading needs no transport: the answer is local.
struct TNoTransport : server::TSoapTransport {
    std::string Post(const server::TSoapOperation&, const std::string&, const std::string&,
                     const server::TClientCredential&) override {
        throw std::logic_error("the benchmark reads a local answer");
    }
};

void BM_ReadAnswerOf50ProcNFe_AgainstTheStoreBatch(benchmark::State& state) {
    TTempDir dir;
    server::TStore store({dir.Path() / "dfe.db", true});
    store.AddCompany({kCompany, "Distribuidora Aurora Ltda"});
    store.AddStateRegistration({kCompany, kIe, 31, TDateTime::EncodeDate(2026, 12, 31)});
    std::vector<server::TDocZip> documents;
    std::vector<server::TReceivedNote> notes;
    for (int n = 0; n < kDocuments; ++n) {
        TTestNote note{TestAccessKey(n + 1)};
        note.IssuerName = "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(n);
        documents.push_back(DocZipOf(n + 1, "procNFe_v4.00.xsd", ProcNFeXml(note)));
        notes.push_back({kCompany, kIe, note.AccessKey, note.IssuerName, TDateTime::Encode({2026, 12, 1, 10, 0, 0}),
                         100.0, '0', '1'});
    }
    const std::string envelope = DistributionAnswer(138, "Documento localizado", 50, 50, documents);
    server::TSchemaSet schemas(PM_SCHEMA_DIR);
    server::TDfeSettings settings;
    settings.Environment = server::TDfeEnvironment::Homologation;  // the answer's
    TNoTransport transport;
    server::TDistributionClient client(settings, transport, schemas);
    TPairedTiming timing({"answer", "store_batch"});
    for (auto _ : state) {
        state.SetIterationTime(timing.Time(0, [&] {
            const server::TDistributionAnswer answer = client.ReadAnswer(envelope);
            for (const server::TDocZip& docZip : answer.Documents) {
                server::TReadDocument read = server::ReadDocZip(docZip, schemas);
                if (!std::holds_alternative<server::TDistributedDocument>(read))
                    throw std::logic_error(std::get<server::TRefusedDocument>(read).Reason);
                benchmark::DoNotOptimize(read);
            }
        }));
        timing.Time(1, [&] {
            if (store.ImportNotes(notes, true).New != kDocuments) throw std::logic_error("notes refused");
        });
    }
    timing.Report(state);
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

// The answer of iteration's 50 notes, NSUs after the previous iteration's.
std::string AnswerOf(int iteration) {
    std::vector<server::TDocZip> documents;
    for (int n = 0; n < kDocuments; ++n) {
        TTestNote note{TestAccessKey(iteration * 2 * kDocuments + n + 1)};
        note.IssuerName = "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(n);
        documents.push_back(DocZipOf(iteration * kDocuments + n + 1, "procNFe_v4.00.xsd", ProcNFeXml(note)));
    }
    const std::uint64_t last = (iteration + 1) * kDocuments;
    return DistributionAnswer(138, "Documento localizado", last, last + kDocuments, documents);
}

// 50 notes of iteration that AnswerOf's keys never meet.
std::vector<server::TReceivedNote> BatchOf(int iteration) {
    std::vector<server::TReceivedNote> notes;
    for (int n = 0; n < kDocuments; ++n)
        notes.push_back({kCompany, kIe, TestAccessKey((iteration * 2 + 1) * kDocuments + n + 1),
                         "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(n),
                         TDateTime::Encode({2026, 12, 1, 10, 0, 0}), 100.0, '0', '1'});
    return notes;
}

void BM_ApplyAnswerOf50ProcNFe_AgainstTheStoreBatch(benchmark::State& state) {
    TTempDir dir;
    const std::string db = (dir.Path() / "dfe.db").string();
    server::TStore(server::TStoreOptions{db, true});
    server::TStore store({db, false});  // as serve and fetch-notes open it
    const server::TEstablishment establishment{"11444777000161", kCompany, kIe};
    store.AddCompany({kCompany, "Distribuidora Aurora Ltda"});
    store.AddStateRegistration({kCompany, kIe, 31, TDateTime::EncodeDate(2026, 12, 31), establishment.Cnpj});
    server::TSchemaSet schemas(PM_SCHEMA_DIR);
    server::TDfeSettings settings;
    settings.Environment = server::TDfeEnvironment::Homologation;  // the answer's
    TNoTransport transport;
    server::TDistributionClient client(settings, transport, schemas);
    // store_apply: the Apply alone, part of applied, to show where its time goes.
    TPairedTiming timing({"applied", "store_batch", "store_apply"});
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string envelope = AnswerOf(iteration);
        const std::vector<server::TReceivedNote> notes = BatchOf(iteration);
        ++iteration;
        state.ResumeTiming();
        state.SetIterationTime(timing.Time(0, [&] {
            const server::TDistributionAnswer answer = client.ReadAnswer(envelope);
            std::vector<server::TDistributedDocument> documents;
            for (server::TReadDocument& read : server::ReadDocZips(answer.Documents, schemas)) {
                if (!std::holds_alternative<server::TDistributedDocument>(read))
                    throw std::logic_error(std::get<server::TRefusedDocument>(read).Reason);
                documents.push_back(std::move(std::get<server::TDistributedDocument>(read)));
            }
            timing.Time(2, [&] {
                store.Apply(establishment, documents, {answer.LastNsu, answer.MaxNsu, std::nullopt});
            });
        }));
        timing.Time(1, [&] {
            if (store.ImportNotes(notes).New != kDocuments) throw std::logic_error("notes refused");
        });
    }
    if (store.Place(establishment.Cnpj).LastNsu != static_cast<std::uint64_t>(iteration * kDocuments))
        throw std::logic_error("documents were not applied");
    timing.Report(state);
    state.SetItemsProcessed(state.iterations() * kDocuments);
}

}  // namespace

BENCHMARK(BM_ApplyAnswerOf50ProcNFe_AgainstTheStoreBatch)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2)
    ->Repetitions(5)
    ->Apply(MinMaxAggregates);
BENCHMARK(BM_ReadAnswerOf50ProcNFe_AgainstTheStoreBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
