/*
 * Sends the awareness event for each company and IE pair that the store lists as waiting, and
 * returns how many notes went through.
 */
#include "AutomaticCiencia.h"

#include "log/Log.h"

namespace server {

std::size_t SendAutomaticCiencia(TStore& store, TManifestationSender& sender, const std::string& operatorLogin) {
    std::size_t sent = 0;
    for (const TAwaitingCiencia& pair : store.AwaitingAutomaticCiencia()) {
        LogInfo("manifestation: automatic Ciência for " + std::to_string(pair.AccessKeys.size()) +
                " note(s) of company " + pair.Company + " IE " + pair.Ie);
        // A runtime_error is logged and the loop goes on, so one company does not hold up the
        // rest. With pairs of 3 and 5 notes where the second fails, the result is 3.
        try {
            sender.Manifest({pair.Company, pair.Ie, pair.AccessKeys, TManifestationEvent::Awareness, "", operatorLogin},
                            {});
            sent += pair.AccessKeys.size();
        } catch (const std::runtime_error& e) {
            LogError("manifestation: automatic Ciência of company " + pair.Company + " IE " + pair.Ie +
                     " failed: " + e.what());
        }
    }
    return sent;
}

}  // namespace server
