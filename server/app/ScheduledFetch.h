#pragma once
// The fetch from the DF-e distribution as serve runs it by itself: every
// interval (with jitter, dfe/TFetchSchedule.h), each run logged with its
// counts. The certificates are looked for at each run, so that one kept
// while serving is used by the next run without a restart; a run that finds
// none logs a line and does nothing. No schedule, and a line in the log,
// when the fetch's settings cannot be used (no dfe-uf-autor): the desktops
// are served all the same.
#include <chrono>
#include <filesystem>
#include <memory>

#include "DfeOptions.h"
#include "dfe/TFetchSchedule.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

// certificateFolder: the one serve's --certificates means (Commands.h
// CertificateFolderOf). store and clock outlive the schedule.
std::unique_ptr<TFetchSchedule> StartScheduledFetch(TStore& store, const std::filesystem::path& certificateFolder,
                                                    const TClock& clock, const TDfeOptions& options,
                                                    std::chrono::milliseconds every);

}  // namespace server
