#pragma once
// The remote data module rdmPendencias as the screen calls it: the method
// names, argument order and kinds in one place. Each call goes late-bound to
// the connection's server object and returns the reply as it comes (with
// ThrowException false a failed call is an Error value); the caller decides
// how to check it: getAbreTela's reply is converted as it is, the others pass
// through CheckResultServ.
#include <string>

#include "core/TDateTime.h"
#include "core/Variant.h"
#include "net/TSocketConnection.h"

class TrdmPendenciasClient {
public:
    // The server object, as the screen's layout names it for its connection;
    // for a connection made in code.
    static constexpr const char* kServerName = "XNR47300.rdmPendencias";
    static constexpr const char* kServerGuid = "{14B2C613-5177-472B-9361-6E1603D10E83}";

    explicit TrdmPendenciasClient(TSocketConnection& connection) : connection_(connection) {}

    OleVariant getAbreTela(const std::string& operador);
    OleVariant AtualizaDatasPendencias();
    OleVariant getFiltroPendencia();
    OleVariant getPendencias(const std::string& empresa, const std::string& ie);
    OleVariant SetConclusao(const std::string& empresa, const std::string& ie, TDateTime fechamento,
                            const std::string& operador);
    // The due closings in sum, the most urgent first (docs/server.md).
    OleVariant getResumoFechamentos();

private:
    TSocketConnection& connection_;
};
