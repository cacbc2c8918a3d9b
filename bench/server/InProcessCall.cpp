#include "InProcessCall.h"

#include "BenchDatabase.h"
#include "rdm/TRdmPendencias.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace bench {

void CallInProcess(benchmark::State& state, const std::string& store, const std::string& method,
                   const std::vector<Variant>& args, std::int64_t itemsPerCall) {
    server::TStore opened({store, false});
    const server::TSystemClock clock("America/Sao_Paulo");
    server::TRdmPendencias rdm(opened, clock);
    const server::TOperator caller{Login, true, false};
    for (auto _ : state) benchmark::DoNotOptimize(rdm.Invoke(caller, method, args));
    state.SetItemsProcessed(state.iterations() * itemsPerCall);
}

}  // namespace bench
