/*
 * Holds a packet as views into memory that Owner keeps alive, all in one storage shared by the
 * copies. Even an empty packet gets a storage, so the accessors read it without a test.
 */
#include "TDataPacket.h"

TDataPacket::TDataPacket() : TDataPacket(nullptr, {}) {}

TDataPacket::TDataPacket(std::string bytes) {
    auto held = std::make_shared<const std::string>(std::move(bytes));
    // The view points into the string on the heap, which stays put when the shared pointer is
    // moved.
    const std::string_view whole = *held;
    *this = TDataPacket(std::move(held), {whole});
}

TDataPacket::TDataPacket(TOwner owner, std::vector<std::string_view> pieces) : storage_(std::make_shared<TStorage>()) {
    storage_->Owner = std::move(owner);
    // Dropping empty pieces lets Bytes return a lone remaining piece without joining.
    for (std::string_view piece : pieces)
        if (!piece.empty()) storage_->Pieces.push_back(piece);
    for (std::string_view piece : storage_->Pieces) storage_->Size += piece.size();
}

std::string_view TDataPacket::Bytes() const {
    const std::vector<std::string_view>& pieces = storage_->Pieces;
    if (pieces.empty()) return {};
    if (pieces.size() == 1) return pieces.front();
    // Copies on several threads may ask at once; one joins while the others wait, and the result
    // then stays unchanged.
    std::call_once(storage_->JoinOnce, [&] {
        storage_->Joined.reserve(storage_->Size);
        for (std::string_view piece : pieces) storage_->Joined.append(piece);
    });
    return storage_->Joined;
}

const std::vector<std::string_view>& TDataPacket::Pieces() const { return storage_->Pieces; }

std::size_t TDataPacket::Size() const { return storage_->Size; }
