#pragma once
// A method of the remote data module called without the wire, as the bench
// operator, on the store given (a file or a connection string): beside a call
// over loopback, how much of it is the packet and how much the wire.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace bench {

void CallInProcess(benchmark::State& state, const std::string& store, const std::string& method,
                   const std::vector<Variant>& args, std::int64_t itemsPerCall);

}  // namespace bench
