#include "TFrameReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "EWireError.h"
#include "RpcProtocol.h"

namespace {

msgpack::unpack_limit Limits(std::size_t maxFrameBytes) {
    const std::size_t bytes = std::min<std::size_t>(maxFrameBytes, 0xFFFFFFFF);
    // Timestamps are the one extension; 16 bytes hold the largest of them.
    return msgpack::unpack_limit(RpcProtocol::MaxArrayItems, RpcProtocol::MaxArrayItems, bytes, bytes, 16,
                                 RpcProtocol::MaxNesting);
}

// Texts and bytes stay in the receive buffer, which the message then shares,
// rather than being copied once more.
bool ReferenceBuffer(msgpack::type::object_type, std::size_t, void*) { return true; }

std::unique_ptr<msgpack::unpacker> MakeUnpacker(std::size_t maxFrameBytes) {
    return std::make_unique<msgpack::unpacker>(&ReferenceBuffer, nullptr, MSGPACK_UNPACKER_INIT_BUFFER_SIZE,
                                               Limits(maxFrameBytes));
}

}  // namespace

TFrameReader::TFrameReader(std::size_t maxFrameBytes)
    : maxFrameBytes_(maxFrameBytes), unpacker_(MakeUnpacker(maxFrameBytes)) {}

std::span<char> TFrameReader::Buffer(std::size_t minimum) {
    unpacker_->reserve_buffer(minimum);
    return {unpacker_->buffer(), unpacker_->buffer_capacity()};
}

void TFrameReader::Consumed(std::size_t bytes) { unpacker_->buffer_consumed(bytes); }

void TFrameReader::Widen(std::size_t maxFrameBytes) {
    if (maxFrameBytes <= maxFrameBytes_) return;
    // The unpacker's limits are fixed when it is made: a new one takes over
    // the bytes not parsed yet (pipelined requests).
    std::unique_ptr<msgpack::unpacker> wider = MakeUnpacker(maxFrameBytes);
    const std::size_t left = unpacker_->nonparsed_size();
    wider->reserve_buffer(left);
    std::memcpy(wider->buffer(), unpacker_->nonparsed_buffer(), left);
    wider->buffer_consumed(left);
    unpacker_ = std::move(wider);
    maxFrameBytes_ = maxFrameBytes;
}

void TFrameReader::FailTooLarge() const {
    throw EWireError("a message of more than " + std::to_string(maxFrameBytes_) + " bytes was refused");
}

std::optional<msgpack::object_handle> TFrameReader::Next() {
    const std::size_t before = unpacker_->parsed_size() + unpacker_->nonparsed_size();
    msgpack::object_handle message;
    bool complete = false;
    try {
        complete = unpacker_->next(message);
    } catch (const msgpack::str_size_overflow&) {
        FailTooLarge();  // refused by its declared length, before its bytes come
    } catch (const msgpack::bin_size_overflow&) {
        FailTooLarge();
    } catch (const msgpack::size_overflow& e) {
        throw EWireError(std::string("malformed message: ") + e.what() + " (at most " +
                         std::to_string(RpcProtocol::MaxArrayItems) + " items, " +
                         std::to_string(RpcProtocol::MaxNesting) + " levels)");
    } catch (const std::exception& e) {
        throw EWireError(std::string("malformed message: ") + e.what());
    }
    if (!complete) {
        if (before > maxFrameBytes_) FailTooLarge();
        return std::nullopt;
    }
    // What was buffered before, less what is left over for the next message.
    if (before - unpacker_->nonparsed_size() > maxFrameBytes_) FailTooLarge();
    return message;
}
