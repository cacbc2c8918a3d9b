#pragma once
// The fetch from the DF-e distribution as serve runs it by itself: every
// interval (with jitter, dfe/TFetchSchedule.h), each run logged with its
// counts. None, and a line in the log, when the server keeps no certificate
// yet or the fetch's settings cannot be used (no dfe-uf-autor): the desktops
// are served all the same.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "DfeOptions.h"
#include "dfe/TFetchSchedule.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

// certificateFolder: the one serve's --certificates means (Commands.h
// CertificateFolderOf).
std::unique_ptr<TFetchSchedule> StartScheduledFetch(TStore& store, const std::filesystem::path& certificateFolder,
                                                    const TClock& clock, const TDfeOptions& options,
                                                    std::chrono::minutes every);

}  // namespace server
