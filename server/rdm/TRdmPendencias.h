#pragma once
// The remote data module rdmPendencias: the methods the screen calls (the
// manifestation handed to the sender of the events) and the overview of the
// due closings that the host shows, on the store, as the authenticated
// operator. Their meaning is written down in
// docs/server.md. Stateless apart from the store and the threads that help
// read long lists, so one instance serves every connection at once.
#include <array>
#include <string>

#include "TCallArguments.h"
#include "TWorkerPool.h"
#include "contract/TManifestationDesk.h"
#include "contract/TServerObject.h"
#include "protocol/RdmPendenciasContract.h"
#include "store/TClock.h"
#include "store/TStore.h"

namespace server {

class TRdmPendencias : public TServerObject {
public:
    // Threads that read long lists from their last note while the call
    // reads them from the first (ReadFromBothEnds.h); with none, each call
    // reads alone.
    static constexpr unsigned kDefaultListHelpers = 2;

    // desk sends the manifestations; without one, SetManifestacao is refused
    // saying that this server does not send them. It outlives this object.
    TRdmPendencias(TStore& store, const TClock& clock, unsigned listHelpers = kDefaultListHelpers,
                   TManifestationDesk* desk = nullptr);

    std::string_view Name() const override { return protocol::kRdmPendenciasName; }
    std::string_view Guid() const override { return protocol::kRdmPendenciasGuid; }
    // Checks the call against the method's declaration (its arguments, an
    // operator argument against the caller, its right) before it runs.
    Variant Invoke(const TOperator& caller, std::string_view method, const std::vector<Variant>& args) override;
    // As the methods' declarations schedule them.
    bool MayStream(std::string_view method) const override;
    bool MayTakeLong(std::string_view method) const override;
    Variant InvokeStreamed(const TOperator& caller, std::string_view method, const std::vector<Variant>& args,
                           TPacketStream& stream) override;
    void ReleaseMemory() override { store_.ReleaseIdleMemory(); }

private:
    using TMethod = Variant (TRdmPendencias::*)(const TOperator&, const TCallArguments&, TPacketStream&);
    // Each declared method's member function, in the declarations' order.
    struct THandler {
        protocol::TRdmMethod Method;
        TMethod Run;
        // The handler checks the declared right itself, in its own read of
        // the store, instead of a read of its own before it.
        bool ChecksItsRight = false;
    };
    static const std::array<THandler, protocol::kRdmMethods.size()> handlers_;

    // Called with arguments checked as their method declares them.
    Variant getAbreTela(const TOperator& caller, const TCallArguments& args, TPacketStream&);
    Variant AtualizaDatasPendencias(const TOperator& caller, const TCallArguments& args, TPacketStream&);
    Variant getFiltroPendencia(const TOperator& caller, const TCallArguments& args, TPacketStream&);
    Variant getPendencias(const TOperator& caller, const TCallArguments& args, TPacketStream& stream);
    Variant SetConclusao(const TOperator& caller, const TCallArguments& args, TPacketStream&);
    Variant getResumoFechamentos(const TOperator& caller, const TCallArguments& args, TPacketStream&);
    Variant SetManifestacao(const TOperator& caller, const TCallArguments& args, TPacketStream&);

    // The caller's rights as the store holds them now, not as they were at
    // the handshake.
    TOperatorRecord CurrentRights(const TOperator& caller);
    void CheckRight(protocol::TRight right, const TOperator& caller);

    TStore& store_;
    const TClock& clock_;
    TWorkerPool listHelpers_;
    TManifestationDesk* desk_;
};

}  // namespace server
