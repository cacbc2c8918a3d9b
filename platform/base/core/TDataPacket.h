#pragma once
// The opaque contents of a data packet (format: docs/datapacket.md), as a
// server reply carries it and a client dataset takes it whole. Immutable and
// cheap to copy: copies share the bytes.
//
// A packet is held in pieces: one when it came in whole, several as its
// writer built it, so that a server sends those pieces from where they are
// (a 100,000-row packet is some 16 MB) instead of joining them first. Bytes
// joins them, once, for a reader that wants the packet in one block.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TDataPacket {
public:
    // Whatever keeps the memory of a packet's pieces alive.
    using TOwner = std::shared_ptr<const void>;

    TDataPacket();
    explicit TDataPacket(std::string bytes);
    // The packet is the pieces one after the other; owner holds their memory.
    TDataPacket(TOwner owner, std::vector<std::string_view> pieces);

    std::string_view Bytes() const;
    const std::vector<std::string_view>& Pieces() const;
    std::size_t Size() const;
    bool operator==(const TDataPacket& other) const { return Bytes() == other.Bytes(); }

private:
    struct TStorage {
        TOwner Owner;
        std::vector<std::string_view> Pieces;
        std::size_t Size = 0;
        std::once_flag JoinOnce;
        std::string Joined;
    };
    std::shared_ptr<TStorage> storage_;
};
