#pragma once
// Where a method sends the first bytes of its reply's data packet while it
// builds the rest, for a client that takes packets of version 2, which
// stream (docs/protocol.md, "Streamed packets"): the bytes sent, in order,
// followed by the reply's own packet, are the packet.
#include <cstddef>

#include "core/TDataPacket.h"

namespace server {

class TPacketStream {
public:
    virtual ~TPacketStream() = default;

    // Whether the client takes streamed packets; when not, Send is never called.
    virtual bool Open() const = 0;
    // The packet's next bytes, sent as soon as the connection can; never
    // waits for the client, and may be called from any one thread at a time.
    virtual void Send(TDataPacket bytes) = 0;
    // Before the packet being built takes more memory, whether it streams or
    // goes whole: it will hold heldBytes beside what was sent. May wait for
    // that room, on the building thread, and throws EServerError when none
    // comes, for the call to stop. By default there is room.
    virtual void Reserve(std::size_t /*heldBytes*/) {}

    // The stream of a client that takes whole packets only.
    static TPacketStream& None();

private:
    class TClosed;
};

class TPacketStream::TClosed final : public TPacketStream {
public:
    bool Open() const override { return false; }
    void Send(TDataPacket) override {}
};

inline TPacketStream& TPacketStream::None() {
    static TClosed none;
    return none;
}

}  // namespace server
