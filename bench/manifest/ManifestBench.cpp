// How fast manifestation events are made on one core with a 2048-bit key:
// built, signed and checked against the lot's schema, one event a lot and
// twenty, beside OpenSSL's own RSA-2048 signature with SHA-1 over a buffer
// of an event's size (EVP_DigestSign), the floor any signed event stands on.
// Five repetitions each, with their minimum, median and maximum.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "TTempDir.h"
#include "TTestA1.h"
#include "manifest/ManifestLot.h"

namespace {

// Binary mode keeps the file's bytes unchanged. A file that cannot be opened gives an empty text,
// not an error.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order of the members matters: A1 is made inside Dir's folder, so Dir must be declared first.
struct TBenchKit {
    TTempDir Dir{"pm-manifest-bench-"};
    TTestA1 A1 = MakeTestA1(Dir.Path(), "empresa");
    server::TClientCredential Credential;
    server::TManifestSchemas Schemas{PM_MANIFEST_SCHEMAS};

    TBenchKit() {
        Credential.CertificatePem = FileText(A1.Certificate);
        Credential.KeyPem = FileText(A1.PrivateKey);
        Credential.Subject = "EMPRESA DE TESTE LTDA";
        Credential.Cnpj = A1.Cnpj;
    }
};

// Built on the first call and shared by both benchmarks. Each calls it before its loop, so making
// the certificate and loading the schemas stay out of the timing.
TBenchKit& Kit() {
    static TBenchKit kit;
    return kit;
}

server::TLotRequest Lot(int events) {
    server::TLotRequest lot{"1", {"11222333000181", 2, "America/Sao_Paulo"}, {}};
    for (int i = 0; i < events; ++i) {
        // Counting from 1000000 keeps the tail at seven digits, so the keys differ but have equal
        // length: event 0 ends in 1000000, event 19 in 1000019.
        const std::string tail = std::to_string(1000000 + i);
        lot.Events.push_back({"3526011122233300018155001000000000000" + tail, server::EManifestKind::NotPerformed,
                              "Mercadoria devolvida na portaria sem conferência"});
    }
    return lot;
}

void BM_Events_BuiltSignedChecked(benchmark::State& state) {
    // Signer and lot are made once, before the loop; an iteration times only BuildManifestLot and
    // the release of its text.
    const server::TEventSigner signer(Kit().Credential);
    const server::TLotRequest lot = Lot(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string xml = server::BuildManifestLot(lot, signer, Kit().Schemas);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    // Items are events, not lots: 10 iterations with argument 20 count as 200, so the rate
    // compares directly with the one signature per iteration below.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["lot_bytes"] = static_cast<double>(bytes);
}

void BM_OpenSsl_Rsa2048Sha1Sign(benchmark::State& state) {
    const std::string pem = Kit().Credential.KeyPem;
    // The BIO reads pem's memory in place, without a copy, so pem must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) throw std::runtime_error("the bench key cannot be read");
    const std::string buffer(600, 'x');  // about an infEvento's canonical bytes
    unsigned char signature[512];
    for (auto _ : state) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // On input the buffer's capacity, on output the signature's length (256 bytes for a
        // 2048-bit key), so it is set again before each signature.
        std::size_t size = sizeof signature;
        if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
            EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(buffer.data()),
                           buffer.size()) != 1)
            throw std::runtime_error("EVP_DigestSign failed");
        benchmark::DoNotOptimize(signature);
    }
    state.SetItemsProcessed(state.iterations());
}

// The vector must not be empty, since the iterator is dereferenced; the library passes one value
// per repetition.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Adds min and max to the library's default statistics, median among them, and hides the single
// repetitions.
void Repeated(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_OpenSsl_Rsa2048Sha1Sign)->Apply(Repeated);
BENCHMARK(BM_Events_BuiltSignedChecked)->Arg(1)->Arg(20)->Apply(Repeated);
