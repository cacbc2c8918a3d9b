#pragma once
// The fetch from the DF-e distribution as serve runs it by itself: every
// interval (with jitter, dfe/TFetchSchedule.h), each run logged with its
// counts. None when the server keeps no certificate yet, which it logs.
#include <chrono>
#include <memory>

#include "DfeOptions.h"
#include "dfe/TFetchSchedule.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

std::unique_ptr<TFetchSchedule> StartScheduledFetch(TStore& store, const TClock& clock, const TDfeOptions& options,
                                                    std::chrono::minutes every);

}  // namespace server
