#pragma once
// The connection to the application server's remote data module over TLS,
// or plain TCP when ServerTrust says so (protocol: docs/protocol.md).
// Opening runs BeforeConnect (which may set Host, Port and ServerTrust),
// connects, checks the server's certificate as ServerTrust says, and
// authenticates as Login with the password through the handshake that names
// ServerName and ServerGUID.
//
// Our choices where callers may wonder:
// - A call while the connection is closed opens it again (BeforeConnect
//   included), so a screen shown again after its connection was closed
//   can still call the server. So does a call on a connection that the
//   server has closed meanwhile (after its idle time): that is noticed
//   before anything is sent.
// - After a transport failure the connection is closed, so a late reply is
//   never taken for the answer to a later call.
// - ThrowException false: a call that the server answers with an error comes
//   back as Variant::Error(server's text); converting it, or passing it to
//   the framework's CheckResultServ, raises that text. ThrowException true:
//   the call raises Exception(server's text) at once. Failures of the
//   connection itself (cannot connect, handshake refused, no reply in time,
//   connection lost, unreadable reply) always raise ESocketError.
// - Every wait is bounded by ConnectTimeout or ReplyTimeout and runs
//   PumpWhileWaiting() about every 30 ms.
// - Several servers (SetServers, a list the desktop's connections share):
//   each opening takes Host, Port and ServerTrust from the list's server in
//   use before BeforeConnect runs. A server that cannot be reached, is not
//   trusted, or fails before it answers the handshake is given up for the
//   next one, each try within its own ConnectTimeout and ReplyTimeout, until
//   one answers: its answer counts, a refused login included (the servers
//   share their operators, so the next one would refuse it too). When every
//   server has failed, the error names each one and why. A connection lost
//   later (a call's transport failure, or found closed by the server) moves
//   the list on as well: the call in flight fails with its own error and is
//   never sent again, and the next call opens on the next server, logging
//   in there again.
// - An error reply that says the server's database is busy (the call
//   changed nothing) is tried once more by itself, 300 ms later, and its
//   second answer counts. One that says the database is unavailable to
//   that server fails the call with its text, and the next call opens on
//   the next server of the list (the call is never sent again by itself:
//   a write may have been applied before the database went away).
// - A login (Open's handshake, VerifyLogin) that the server answers "busy
//   checking other logins" (code 107 with that text: it checked nothing and
//   counted nothing) is asked again by itself on a new connection, after
//   about 1, 2, 4 and 8 s (each pause drawn between half and all of it, so
//   that desktops refused together do not come back together), pumping
//   meanwhile; the answer after the last pause counts. A closing-day morning,
//   when every desktop logs in at once, thus costs the person a wait, not a
//   message.
// - Once connected it asks for data packets of version 2, whose rows come in
//   groups while the server still reads them; a reply's packet is still
//   taken whole or not at all.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TServerList.h"
#include "TServerObjectProxy.h"
#include "TServerTrust.h"
#include "component/TComponent.h"
#include "component/TNotifyEvent.h"
#include "core/Variant.h"

class TClientChannel;
struct TRpcResponse;

class TSocketConnection : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TSocketConnection(TComponent* owner = nullptr);
    ~TSocketConnection() override;

    const std::string& Host() const { return host_; }
    void SetHost(std::string host) { host_ = std::move(host); }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string name) { serverName_ = std::move(name); }
    const std::string& ServerGUID() const { return serverGuid_; }
    void SetServerGUID(std::string guid) { serverGuid_ = std::move(guid); }
    const TServerTrust& ServerTrust() const { return serverTrust_; }
    void SetServerTrust(TServerTrust trust) { serverTrust_ = std::move(trust); }
    bool ThrowException() const { return throwException_; }
    void SetThrowException(bool value) { throwException_ = value; }
    // Milliseconds.
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int ms);
    int ReplyTimeout() const { return replyTimeout_; }
    void SetReplyTimeout(int ms);
    // The largest reply taken; a bigger one closes the connection with an error.
    std::int64_t MaxReplyBytes() const { return maxReplyBytes_; }
    void SetMaxReplyBytes(std::int64_t bytes);

    const std::string& Login() const { return login_; }
    void SetLogin(std::string login) { login_ = std::move(login); }
    // Kept in memory only, for the handshake; wiped when replaced and on destruction.
    void SetPassword(std::string_view password);

    // The servers to open on, shared with other connections; none: Host and Port alone.
    const std::shared_ptr<TServerList>& Servers() const { return servers_; }
    void SetServers(std::shared_ptr<TServerList> servers) { servers_ = std::move(servers); }

    bool Connected() const;
    void SetConnected(bool connected);
    void Open();
    void Close();  // does nothing when closed

    TServerObjectProxy& AppServer() { return appServer_; }

    // The framework's re-authentication: true when password is the logged-in
    // operator's and the operator holds the right that operation needs. A
    // closed connection is opened first; an error reply always raises.
    bool Authorize(std::string_view operation, std::string_view password);

    // Whether the server knows Login with the password given, asked on a
    // connection of its own that opens no server object (for a login dialog
    // that lets the person try again): false when the server refuses them.
    // Runs BeforeConnect and keeps the time limits like Open; leaves this
    // connection as it was. Raises ESocketError when the server cannot be
    // reached or fails to answer, Exception on any other error reply.
    bool VerifyLogin();

    TNotifyEvent BeforeConnect;

protected:
    // Runs BeforeConnect; a derived connection may add its own settings.
    virtual void DoBeforeConnect();

private:
    friend class TServerObjectProxy;
    struct TFirstAnswer;

    Variant Call(std::string_view method, std::vector<Variant> args);
    // One request of Call and its answer, opening the connection first.
    TRpcResponse Exchange(std::string_view method, const std::vector<Variant>& args);
    void EnsureOpen();
    std::uint16_t CheckedPort() const;
    std::uint32_t NextMsgId();
    void Connect(TClientChannel& channel);
    // Host, Port and ServerTrust from the list's server in use; its index.
    std::optional<std::size_t> TakeServerInUse();
    // Connects channel and makes its first exchange, on the servers one after
    // another as the class comment says.
    TFirstAnswer FirstAnswer(TClientChannel& channel, const std::function<TRpcResponse(TClientChannel&)>& exchange);
    // FirstAnswer for a login: asked again after a pause while the server
    // answers that its checks are busy, as the class comment says.
    TFirstAnswer LoginAnswer(TClientChannel& channel, const std::function<TRpcResponse(TClientChannel&)>& exchange);
    // Runs an exchange on the open connection; one that fails and closes it
    // has lost the server in use.
    TRpcResponse WhileInUse(const std::function<TRpcResponse()>& exchange);
    void ServerLost();
    // Asks the server for data packets of the version that streams.
    void AskForStreamedPackets();
    // Sends a request whose texts hold a password, wiping its bytes after.
    TRpcResponse ExchangeSecret(TClientChannel& channel, std::string_view method,
                                const std::vector<std::string_view>& texts, std::string_view what);

    std::string host_;
    int port_ = 0;
    std::string serverName_;
    std::string serverGuid_;
    TServerTrust serverTrust_;
    bool throwException_ = true;
    int connectTimeout_ = 10000;
    int replyTimeout_ = 60000;
    std::int64_t maxReplyBytes_ = std::int64_t{256} << 20;
    std::string login_;
    std::string password_;
    std::uint32_t lastMsgId_ = 0;
    bool calling_ = false;
    std::unique_ptr<TClientChannel> channel_;
    std::shared_ptr<TServerList> servers_;
    std::optional<std::size_t> inUse_;  // the list's index of the server channel_ is open on
    TServerObjectProxy appServer_{*this};
};
