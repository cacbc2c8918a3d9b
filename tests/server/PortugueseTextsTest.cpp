// What pendencias-server says when the machine, the store, TLS or the
// command line get in the way, through the real binary: each message is a
// Portuguese sentence, the English it once was is gone, and where a
// library's own reason helps whoever looks it up (OpenSSL's), it is kept as
// a detail after the sentence.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AdminCommands.h"
#include "core/SystemErrorText.h"
#include "store/TSqliteConnection.h"

namespace {

// A listening socket on a loopback port of the system's choosing, so that
// a server asked for that port finds it taken.
class TTakenPort {
public:
    TTakenPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 1), 0);
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~TTakenPort() { close(fd_); }
    std::string Port() const { return std::to_string(port_); }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

class PortugueseTextsTest : public servertest::AdminCommandsTest {};

}  // namespace

TEST_F(PortugueseTextsTest, EveryRefusalOfTheMachineStoreTlsAndCommandLineIsPortuguese) {
    Init();
    const std::string newer = (dir.Path() / "newer.db").string();
    ASSERT_EQ(Run({"init", "--db", newer, "--password-iterations", "1000"}).Exit, 0);
    server::TSqliteConnection(newer, server::TSqliteConnection::TMode::OpenExisting, 1000)
        .Execute("PRAGMA user_version = 99");
    const TTakenPort taken;
    const std::string missing = (dir.Path() / "nenhuma" / "pendencias.db").string();
    const std::string pem = (dir.Path() / "server.pem").string();
    const struct {
        std::vector<std::string> Args;
        std::string Portuguese, English;
    } cases[] = {
        {{"init", "--db", missing},
         "Não foi possível abrir o banco de dados " + missing +
             ": o arquivo não pode ser aberto (arquivo ou pasta "
             "inexistente).",
         "unable to open database file"},
        {{"list-companies", "--db", newer},
         "O banco de dados " + newer + " está na versão 99 do esquema, mais nova que a",
         "newer than"},
        {{"serve", "--db", Db(), "--certificate", pem, "--private-key", pem},
         "O arquivo de certificado " + pem + " não pode ser usado: arquivo ou pasta inexistente.",
         "cannot be used"},
        {{"serve", "--db", Db(), "--certificate", pem, "--private-key", pem}, "(OpenSSL: error:", "cannot be used"},
        {{"serve", "--db", Db(), "--plain-tcp", "--port", taken.Port()},
         "Não é possível escutar em 127.0.0.1:" + taken.Port() + ": o endereço já está em uso",
         "cannot listen"},
        {{"list-companies", "--db", Db(), "--config", missing},
         "o arquivo " + missing + " não pode ser lido (não existe?)",
         "was not readable"},
        {{"add-company", "--db", Db(), "--code", "01", "--code", "02", "--name", "X"},
         "--code foi dado 2 vezes; aceita no máximo 1",
         "At Most"},
        {{"serve", "--help"}, "--threads INTEIRO:de 0 a 1024", "UINT"},
        {{"init", "--db", Db(), "--log-level", "verbose"}, "o valor 'verbose' não é um de", "not in"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        if (std::find(args.begin(), args.end(), "--config") == args.end())
            args.insert(args.end(), {"--config", "/dev/null"});
        const servertest::TCommandResult r = Run(args);
        const std::string shown = r.Out + r.Err;
        EXPECT_NE(shown.find(c.Portuguese), std::string::npos) << c.Args[0] << ": " << shown;
        EXPECT_EQ(shown.find(c.English), std::string::npos) << c.Args[0] << ": " << shown;
    }
}

// The errno values a user meets have their own Portuguese; any other keeps
// the system's text and its number, to be looked up.
TEST(SystemErrorText, SaysTheCommonReasonsInPortugueseAndNumbersTheRest) {
    const struct {
        int Error;
        const char* Text;
    } cases[] = {
        {ENOENT, "arquivo ou pasta inexistente"},
        {EACCES, "permissão negada"},
        {EPERM, "operação não permitida"},
        {ENOSPC, "não há espaço no disco"},
        {EROFS, "o sistema de arquivos é somente leitura"},
        {EISDIR, "é uma pasta"},
        {EADDRINUSE, "o endereço já está em uso (outro programa escuta nessa porta?)"},
        {ECONNREFUSED, "a conexão foi recusada (o servidor está no ar, nessa porta?)"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.Error), c.Text) << c.Error;
    EXPECT_EQ(SystemErrorText(std::make_error_code(std::errc::permission_denied)), "permissão negada");
    EXPECT_EQ(SystemErrorText(ECHILD),
              std::string(std::strerror(ECHILD)) + " (erro " + std::to_string(ECHILD) + " do sistema)");
}
