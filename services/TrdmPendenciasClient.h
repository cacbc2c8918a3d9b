#pragma once
// The remote data module rdmPendencias as the screen calls it: the method
// names, argument order and kinds in one place. Each call is late-bound over
// the connection's server object and returns the raw reply; the caller
// decides how to check it (getAbreTela's reply is converted as it comes, the
// others pass through CheckResultServ).
#include <string>

#include "TNetConnection.h"
#include "core/TDateTime.h"
#include "core/Variant.h"

class TrdmPendenciasClient {
public:
    explicit TrdmPendenciasClient(TNetConnection& connection) : connection_(connection) {}

    OleVariant getAbreTela(const std::string& operador);
    OleVariant AtualizaDatasPendencias();
    OleVariant getFiltroPendencia();
    OleVariant getPendencias(const std::string& empresa, const std::string& ie);
    OleVariant SetConclusao(const std::string& empresa, const std::string& ie,
                            TDateTime fechamento, const std::string& operador);

private:
    TNetConnection& connection_;
};
