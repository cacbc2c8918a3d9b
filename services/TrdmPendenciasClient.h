#pragma once
// The remote data module rdmPendencias as the screen calls it: one stub per
// method of its declaration (protocol/RdmPendenciasContract.h), whose
// arguments are checked against the declared ones, in number and kind,
// when this is compiled. Each call goes late-bound to the connection's
// server object and returns the reply as it comes (with ThrowException
// false a failed call is an Error value); the caller decides how to check
// it: getAbreTela's reply is converted as it is, the others pass through
// CheckResultServ.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/TDateTime.h"
#include "core/Variant.h"
#include "net/TSocketConnection.h"
#include "protocol/RdmPendenciasContract.h"

class TrdmPendenciasClient {
public:
    explicit TrdmPendenciasClient(TSocketConnection& connection) : connection_(connection) {}

    OleVariant getAbreTela(const std::string& operador);
    OleVariant AtualizaDatasPendencias();
    OleVariant getFiltroPendencia();
    OleVariant getPendencias(const std::string& empresa, const std::string& ie);
    OleVariant SetConclusao(const std::string& empresa, const std::string& ie, TDateTime fechamento,
                            const std::string& operador);
    // The due closings in sum, the most urgent first (docs/server.md).
    OleVariant getResumoFechamentos();
    // The recipient's event for each key, sent to the tax authority by the
    // server (docs/server.md); one row per key with the authority's answer.
    OleVariant SetManifestacao(const std::string& empresa, const std::string& ie,
                               const std::vector<std::string>& chaves, std::int64_t evento,
                               const std::string& justificativa, const std::string& operador);

private:
    template <typename TArg>
    static constexpr bool IsOfKind(protocol::TArgumentKind kind) {
        if constexpr (std::is_same_v<TArg, TDateTime>)
            return kind == protocol::TArgumentKind::DateTime;
        else if constexpr (std::is_same_v<TArg, std::string>)
            return kind == protocol::TArgumentKind::Text;
        else if constexpr (std::is_same_v<TArg, std::vector<std::string>>)
            return kind == protocol::TArgumentKind::TextList;
        else if constexpr (std::is_same_v<TArg, std::int64_t>)
            return kind == protocol::TArgumentKind::Integer;
        else
            return false;
    }
    template <protocol::TRdmMethod Method, typename... TArgs>
    static consteval bool TakesArguments() {
        constexpr const protocol::TArgumentList& declared = protocol::Spec(Method).Arguments;
        if (declared.size() != sizeof...(TArgs)) return false;
        std::size_t position = 0;
        return (IsOfKind<TArgs>(declared.At(++position).Kind) && ...);
    }
    template <protocol::TRdmMethod Method, typename... TArgs>
    OleVariant Call(const TArgs&... args) {
        static_assert(TakesArguments<Method, TArgs...>(), "the stub's arguments are the method's declared ones");
        return connection_.AppServer().Call(protocol::MethodName(Method), {Argument(args)...});
    }
    template <typename TArg>
    static Variant Argument(const TArg& value) {
        return Variant(value);
    }
    static Variant Argument(const std::vector<std::string>& texts) {
        return Variant(std::vector<Variant>(texts.begin(), texts.end()));
    }

    TSocketConnection& connection_;
};
