/*
 * Queues encoded parts and the reply that ends them, and feeds them to the stream one write at a
 * time. Queue starts a write only when the queue was empty; after that OnWrite drives it on, to
 * the rest of the current item, the next item or the end of the reply. SettleCall comes before
 * SendReply, since the reply's end gives up the ticket.
 */
#include "TReplyWriter.h"

#include <span>
#include <string_view>
#include <utility>

namespace server {

TReplyWriter::TReplyWriter(TByteStream& stream, TSessionDeadlines& deadlines, TReplyBudget& budget,
                           TReplyBudget::TTicket& ticket, TEvents events)
    : stream_(stream), deadlines_(deadlines), budget_(budget), ticket_(ticket), events_(std::move(events)) {}

void TReplyWriter::SendPart(TEncodedResponse part) {
    if (cut_) return;
    partBytes_ += part.Head.size() + part.Body.Size();
    Queue(std::move(part));
}

std::size_t TReplyWriter::SettleCall(const TRpcReply& reply) {
    const std::size_t bytes = std::exchange(partBytes_, 0) + reply.Bytes.Head.size() + reply.Bytes.Body.Size();
    budget_.Settle(ticket_, bytes);
    return bytes;
}

void TReplyWriter::SendReply(TRpcReply reply) {
    if (cut_) return;
    replyQueued_ = true;
    closeAfterReply_ = reply.Close;
    Queue(std::move(reply.Bytes));
}

void TReplyWriter::Cut() {
    cut_ = true;
    Free();
}

// A part as much as a reply: once the client took the last reply it may
// ask for a list that streams, whose parts keep the kernel's count up.
void TReplyWriter::Queue(TEncodedResponse bytes) {
    deadlines_.Writing();
    outgoing_.push_back(std::move(bytes));
    // With an item ahead of this one, OnWrite starts it later; starting here would rebuild unsent_
    // under the running write.
    if (outgoing_.size() == 1) StartWrite();
}

void TReplyWriter::StartWrite() {
    const TEncodedResponse& next = outgoing_.front();
    // These buffers point into outgoing_'s front, which stays in place while later items are
    // pushed behind it.
    unsent_.assign(1, asio::buffer(next.Head.data(), next.Head.size()));
    for (std::string_view piece : next.Body.Pieces()) unsent_.push_back(asio::buffer(piece.data(), piece.size()));
    firstUnsent_ = 0;
    WriteSome();
}

void TReplyWriter::WriteSome() {
    deadlines_.Await(TSessionDeadlines::TWait::ClientReading);
    const std::span<const asio::const_buffer> rest(unsent_.data() + firstUnsent_, unsent_.size() - firstUnsent_);
    stream_.AsyncWriteSome(rest, [this, alive = events_.KeepAlive()](const asio::error_code& error, std::size_t bytes) {
        OnWrite(error, bytes);
    });
}

void TReplyWriter::OnWrite(const asio::error_code& error, std::size_t bytes) {
    // The handler can run after Cut, when outgoing_ and unsent_ are already empty.
    if (cut_) return;
    if (error) return events_.Failed(error);
    // Skips the buffers written whole, empty ones too: of sizes 10, 0 and 50 with 30 bytes
    // written, the third remains, 20 bytes in.
    for (; firstUnsent_ < unsent_.size() && bytes >= unsent_[firstUnsent_].size(); ++firstUnsent_)
        bytes -= unsent_[firstUnsent_].size();
    if (firstUnsent_ < unsent_.size()) {
        unsent_[firstUnsent_] += bytes;
        return WriteSome();
    }
    outgoing_.pop_front();
    if (!outgoing_.empty()) return StartWrite();
    if (!replyQueued_) return deadlines_.Await(TSessionDeadlines::TWait::Nothing);  // the call goes on making parts
    const bool close = closeAfterReply_;
    // All is reset before ReplySent, so its handler may queue the next reply at once.
    Free();
    deadlines_.ReplyWritten();
    events_.ReplySent(close);
}

void TReplyWriter::Free() {
    unsent_.clear();
    outgoing_.clear();
    replyQueued_ = false;
    budget_.Leave(ticket_);
}

}  // namespace server
