#pragma once
// The stand-in's NFeDistribuicaoDFe: checks every request the way the
// authority documents it (SOAP 1.2's content type with the operation's
// action, the envelope, distDFeInt against its official schema, the
// environment it was told) and answers from a script of replies the test
// queues, in order; a request it refuses gets a SOAP Fault and takes no
// reply off the script. With the script run out it answers 137.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TSoapStandIn.h"
#include "dfe/TSchemaSet.h"

// What a request asked, as the stand-in read it.
struct TDistributionAsk {
    std::string Cnpj;
    std::optional<std::uint64_t> AfterNsu;  // distNSU/ultNSU
    std::optional<std::string> AccessKey;   // consChNFe/chNFe
    std::string Refusal;                    // why the stand-in refused it; empty when accepted
};

class TDistributionStandIn {
public:
    static constexpr const char* kPath = "/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";

    // Serves kPath on standIn; requests must carry tpAmb environment.
    TDistributionStandIn(TSoapStandIn& standIn, const server::TSchemaSet& schemas, int environment = 2);

    void Queue(TStandInReply reply);
    void QueueAnswer(const std::string& envelope) { Queue({TStandInReply::TKind::Whole, 200, envelope}); }

    // A consChNFe is answered by answer(key) instead of the script.
    void AnswerKeysWith(std::function<std::string(const std::string& accessKey)> answer);

    std::vector<TDistributionAsk> Asks() const;
    // Whether count requests have come within limit: for a test that acts
    // once a process it started has asked so often.
    bool WaitForAsks(std::size_t count, std::chrono::milliseconds limit) const;
    std::string Url() const { return url_; }

private:
    TStandInReply Answer(const TStandInRequest& request);

    const server::TSchemaSet& schemas_;
    int environment_;
    std::string url_;
    mutable std::mutex mutex_;
    mutable std::condition_variable asked_;
    std::deque<TStandInReply> script_;
    std::function<std::string(const std::string&)> keyAnswer_;
    std::vector<TDistributionAsk> asks_;
};
