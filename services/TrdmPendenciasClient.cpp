#include "TrdmPendenciasClient.h"

OleVariant TrdmPendenciasClient::getAbreTela(const std::string& operador) {
    return connection_.AppServer().Call("getAbreTela", {operador});
}

OleVariant TrdmPendenciasClient::AtualizaDatasPendencias() {
    return connection_.AppServer().Call("AtualizaDatasPendencias", {});
}

OleVariant TrdmPendenciasClient::getFiltroPendencia() { return connection_.AppServer().Call("getFiltroPendencia", {}); }

OleVariant TrdmPendenciasClient::getPendencias(const std::string& empresa, const std::string& ie) {
    return connection_.AppServer().Call("getPendencias", {empresa, ie});
}

OleVariant TrdmPendenciasClient::SetConclusao(const std::string& empresa, const std::string& ie, TDateTime fechamento,
                                              const std::string& operador) {
    return connection_.AppServer().Call("SetConclusao", {empresa, ie, fechamento, operador});
}

OleVariant TrdmPendenciasClient::getResumoFechamentos() {
    return connection_.AppServer().Call("getResumoFechamentos", {});
}
