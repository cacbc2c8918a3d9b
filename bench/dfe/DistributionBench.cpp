// A full answer of the DF-e distribution (50 procNFe, the most it carries)
// read as a fetch reads it, from a local reply: the envelope parsed and
// checked against retDistDFeInt, each docZip unpacked (base64, gzip),
// checked against procNFe 4.00, read and compressed again for the store,
// against the store's own batch write of the same 50 notes (a dry run, so
// that every iteration finds the store as it was). The ratio
// answer_per_store_batch is what the authority's format costs on top of
// the store's work.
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

}  // namespace

BENCHMARK(BM_ReadAnswerOf50ProcNFe_AgainstTheStoreBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
