#pragma once
// Cuts a byte stream into msgpack messages, one whole message at a time,
// under a size limit. msgpack-RPC has no length prefix: a message ends where
// its msgpack object ends.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include <msgpack.hpp>

class TFrameReader {
public:
    explicit TFrameReader(std::size_t maxFrameBytes);

    // Room for at least minimum more bytes; fill some, then call Consumed.
    std::span<char> Buffer(std::size_t minimum);
    void Consumed(std::size_t bytes);

    // The next whole message, or nullopt while it is incomplete. A stream
    // that is not msgpack or a message over the limit fails with EWireError;
    // the stream cannot be read on after that.
    std::optional<msgpack::object_handle> Next();

    // Raises the limit to maxFrameBytes for the messages still to come (a
    // lower one is ignored); the bytes already buffered stay. Only between
    // messages: right after Next gave one, or before any came.
    void Widen(std::size_t maxFrameBytes);

    // Part of a message has come and the rest has not.
    bool InFrame() const { return unpacker_->parsed_size() + unpacker_->nonparsed_size() > 0; }

private:
    [[noreturn]] void FailTooLarge() const;

    std::size_t maxFrameBytes_;
    // Held by pointer: Widen replaces it, and msgpack's unpacker does not
    // survive a move (its finalizer keeps pointing into the old one).
    std::unique_ptr<msgpack::unpacker> unpacker_;
};
