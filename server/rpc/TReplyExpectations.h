#pragma once
// Which calls of one session are expected to reply big, so that such a call
// streams its packet from a call loop while a short one stays on the
// session's loop (TRpcSession). A call, its method with its arguments, is
// expected as its last reply was; one not seen yet is expected big, so that
// the first list of each company and IE streams, and a list that has grown
// past the short ones before it is not run as one of them.
//
// Remembers at most MaxCalls calls; past that it starts again, all of them
// unseen.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace server {

class TReplyExpectations {
public:
    static constexpr std::size_t MaxCalls = 64;

    bool ExpectBig(const std::string& call) const;
    void Record(const std::string& call, bool big);

private:
    std::unordered_map<std::string, bool> big_;
};

}  // namespace server
