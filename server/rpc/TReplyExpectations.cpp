/*
 * Looks up and stores each call's last outcome under its exact key string.
 */
#include "TReplyExpectations.h"

namespace server {

bool TReplyExpectations::ExpectBig(const std::string& call) const {
    const auto found = big_.find(call);
    return found == big_.end() || found->second;
}

void TReplyExpectations::Record(const std::string& call, bool big) {
    // Recording a known call at 64 entries clears nothing; a 65th distinct one does.
    if (big_.size() == MaxCalls && !big_.contains(call)) big_.clear();
    big_[call] = big;
}

}  // namespace server
