/*
 * Forwards each screen request to the remote module through the header's Call template, which
 * wraps the arguments as Variants in the order written here. That order needs care: empresa and ie
 * are both texts, so swapping them would still compile.
 */
#include "TrdmPendenciasClient.h"

using protocol::TRdmMethod;

OleVariant TrdmPendenciasClient::getAbreTela(const std::string& operador) {
    return Call<TRdmMethod::getAbreTela>(operador);
}

OleVariant TrdmPendenciasClient::AtualizaDatasPendencias() { return Call<TRdmMethod::AtualizaDatasPendencias>(); }

OleVariant TrdmPendenciasClient::getFiltroPendencia() { return Call<TRdmMethod::getFiltroPendencia>(); }

OleVariant TrdmPendenciasClient::getPendencias(const std::string& empresa, const std::string& ie) {
    return Call<TRdmMethod::getPendencias>(empresa, ie);
}

OleVariant TrdmPendenciasClient::SetConclusao(const std::string& empresa, const std::string& ie, TDateTime fechamento,
                                              const std::string& operador) {
    return Call<TRdmMethod::SetConclusao>(empresa, ie, fechamento, operador);
}

OleVariant TrdmPendenciasClient::getResumoFechamentos() { return Call<TRdmMethod::getResumoFechamentos>(); }

// However many keys there are, chaves travels as one argument, a list of Variants. evento has to
// be exactly std::int64_t, since IsOfKind accepts no other integer type.
OleVariant TrdmPendenciasClient::SetManifestacao(const std::string& empresa, const std::string& ie,
                                                 const std::vector<std::string>& chaves, std::int64_t evento,
                                                 const std::string& justificativa, const std::string& operador) {
    return Call<TRdmMethod::SetManifestacao>(empresa, ie, chaves, evento, justificativa, operador);
}
