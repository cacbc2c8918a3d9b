#include "AnaOverPlainTcp.h"

#include <string>

#include "protocol/RdmPendenciasContract.h"

std::unique_ptr<TSocketConnection> AnaOverPlainTcp(std::uint16_t port) {
    auto c = std::make_unique<TSocketConnection>();
    c->SetHost("127.0.0.1");
    c->SetPort(port);
    c->SetServerTrust(TServerTrust::Plain());
    c->SetServerName(std::string(protocol::kRdmPendenciasName));
    c->SetServerGUID(std::string(protocol::kRdmPendenciasGuid));
    c->SetLogin("ana");
    c->SetPassword("ana-senha");
    c->SetConnectTimeout(5000);
    c->SetReplyTimeout(60000);
    c->SetThrowException(false);  // a refusal is a reply the test checks
    return c;
}
