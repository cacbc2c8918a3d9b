#include "BenchClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "BenchDatabase.h"
#include "contract/RdmPendenciasIdentity.h"
#include "wire/RpcMessage.h"
#include "wire/RpcProtocol.h"

namespace bench {

namespace {

int ConnectedSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error));
    }
    return fd;
}

void SendAll(int fd, const msgpack::sbuffer& bytes, std::uint16_t port) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
            throw std::runtime_error("sending to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
        sent += static_cast<std::size_t>(put);
    }
}

}  // namespace

std::unique_ptr<TSocketConnection> OpenConnection(std::uint16_t port) {
    auto connection = std::make_unique<TSocketConnection>();
    connection->SetHost("127.0.0.1");
    connection->SetPort(port);
    connection->SetServerTrust(TServerTrust::Plain());
    connection->SetServerName(std::string(server::kRdmPendenciasName));
    connection->SetServerGUID(std::string(server::kRdmPendenciasGuid));
    connection->SetLogin(Login);
    connection->SetPassword(Password);
    connection->SetThrowException(true);
    connection->Open();
    return connection;
}

std::size_t GetPendencias(TSocketConnection& connection, const std::string& company, const std::string& ie) {
    return connection.AppServer().Call("getPendencias", {company, ie}).AsDataPacket().Bytes().size();
}

TUnreadRequest::TUnreadRequest(std::uint16_t port, const std::string& company, const std::string& ie)
    : fd_(ConnectedSocket(port)) {
    try {
        SendAll(fd_,
                EncodeTextRequest(1, RpcProtocol::ConnectMethod,
                                  {server::kRdmPendenciasName, server::kRdmPendenciasGuid, Login, Password}),
                port);
        SendAll(fd_, EncodeTextRequest(2, "getPendencias", {company, ie}), port);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TUnreadRequest::~TUnreadRequest() { ::close(fd_); }

}  // namespace bench
