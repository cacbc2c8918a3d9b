#include "ScheduledFetch.h"

#include "FetchRun.h"
#include "FetchSources.h"
#include "dfe/EDfeError.h"
#include "log/Log.h"

namespace server {

namespace {

// One run of the schedule: the folder is read anew, so that what was kept
// or removed since the last run counts. A failure (the folder open to
// other users, a kept file that cannot be read) is the run's alone: the
// schedule goes on, and the next run looks again.
void RunScheduledFetch(TStore& store, const std::filesystem::path& certificateFolder, const TClock& clock,
                       const TDfeSettings& settings) {
    try {
        TFetchSources sources = OpenFetchSources(store, certificateFolder);
        if (!sources.AnyCertificate) {
            LogInfo(DfeLogPrefix(settings.Environment) + " the scheduled fetch did nothing: no A1 certificate is kept");
            return;
        }
        TFetchRun run(sources, clock, settings, {});
        run.Fetch().All();
    } catch (const std::exception& e) {
        LogError(DfeLogPrefix(settings.Environment) + " the scheduled fetch failed: " + e.what());
    }
}

}  // namespace

std::unique_ptr<TFetchSchedule> StartScheduledFetch(TStore& store, const std::filesystem::path& certificateFolder,
                                                    const TClock& clock, const TDfeOptions& options,
                                                    std::chrono::milliseconds every) {
    TDfeSettings settings;
    try {
        settings = DfeSettingsOf(options);
    } catch (const EDfeError& e) {
        // The desktops are served all the same; the fetch waits for its settings.
        LogError("dfe tpAmb=" + std::to_string(options.Environment) + " the scheduled fetch is off: " + e.what());
        return nullptr;
    }
    LogInfo(DfeLogPrefix(settings.Environment) + " the scheduled fetch runs every " +
            std::to_string(std::chrono::duration_cast<std::chrono::minutes>(every).count()) +
            " minutes, with the A1 certificates kept in " + certificateFolder.string() + " at each run");
    return std::make_unique<TFetchSchedule>(every, [&store, certificateFolder, &clock, settings] {
        RunScheduledFetch(store, certificateFolder, clock, settings);
    });
}

}  // namespace server
