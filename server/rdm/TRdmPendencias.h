#pragma once
// The remote data module rdmPendencias: the five methods the screen calls
// and the overview of the due closings that the host shows, on the store,
// as the authenticated operator. Their meaning is written down in
// docs/server.md. Stateless apart from the store and the threads that help
// read long lists, so one instance serves every connection at once.
#include <functional>
#include <map>
#include <string>

#include "TWorkerPool.h"
#include "contract/RdmPendenciasIdentity.h"
#include "contract/TServerObject.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

class TRdmPendencias : public TServerObject {
public:
    // Threads that read long lists from their last note while the call
    // reads them from the first (ReadFromBothEnds.h); with none, each call
    // reads alone.
    static constexpr unsigned kDefaultListHelpers = 2;

    TRdmPendencias(TStore& store, const TClock& clock, unsigned listHelpers = kDefaultListHelpers);

    std::string_view Name() const override { return kRdmPendenciasName; }
    std::string_view Guid() const override { return kRdmPendenciasGuid; }
    Variant Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) override;
    // getPendencias streams its packet to a client that takes it so.
    bool MayStream(std::string_view method) const override { return method == "getPendencias"; }
    // The methods whose work grows with the notes: all but opening the
    // screen and its filter.
    bool MayTakeLong(std::string_view method) const override;
    Variant InvokeStreamed(const TOperator& caller, std::string_view method, const std::vector<Variant>& args,
                           TPacketStream& stream) override;
    void ReleaseMemory() override { store_.ReleaseIdleMemory(); }

private:
    using TMethod = Variant (TRdmPendencias::*)(const TOperator&, const std::vector<Variant>&, TPacketStream&);

    Variant getAbreTela(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&);
    Variant AtualizaDatasPendencias(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&);
    Variant getFiltroPendencia(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&);
    Variant getPendencias(const TOperator& caller, const std::vector<Variant>& args, TPacketStream& stream);
    Variant SetConclusao(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&);
    Variant getResumoFechamentos(const TOperator& caller, const std::vector<Variant>& args, TPacketStream&);

    // The caller's rights as the store holds them now, not as they were at
    // the handshake.
    TOperatorRecord CurrentRights(const TOperator& caller);
    void CheckMayOpenScreen(const TOperator& caller);

    TStore& store_;
    const TClock& clock_;
    TWorkerPool listHelpers_;
    static const std::map<std::string, TMethod, std::less<>> methods_;
};

}  // namespace server
