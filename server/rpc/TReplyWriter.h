#pragma once
// The replies of one connection on their way to the client (TRpcSession):
// the parts of a call's streamed packet, then its reply, written in the
// order they came, one write at a time.
//
// Our choices where callers may wonder:
// - Each part, and the reply, is freed as soon as its last byte is written:
//   a long stream holds only what the client has not taken yet.
// - The call's place in the reply budget (the ticket it was admitted on)
//   holds the bytes of its parts and its reply from SettleCall until the
//   reply's last byte is written or the connection is cut; then it leaves
//   the budget. Replies of the front end's own requests hold no room.
// - While it writes, the client's reading is awaited (ClientReading), again
//   on every write, so the limit runs from the last bytes the client took.
//   Once the parts queued are written and the reply has not come yet,
//   nothing is awaited: the call is still making parts. Once the reply is
//   written the kernel's watch begins (TSessionDeadlines::ReplyWritten),
//   and anything queued after, a part as much as a reply, ends it.
// - Cut frees everything at once, though a write's handler has yet to run:
//   the socket is closed and reads no buffer of it any more. From then on
//   what is given is dropped, and no event is called.
// - Every write holds what KeepAlive returns until its handler has run, so
//   the stream, the writer and what its events touch outlive the write.
//
// Threads: everything on the session's loop; the writer has no lock.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "TByteStream.h"
#include "TReplyBudget.h"
#include "TRpcDispatcher.h"
#include "TSessionDeadlines.h"

namespace server {

class TReplyWriter {
public:
    struct TEvents {
        std::function<std::shared_ptr<const void>()> KeepAlive;
        // The write failed: the connection is to close (Cut).
        std::function<void(const asio::error_code& error)> Failed;
        // The reply's last byte is written and the reply freed; close: the
        // reply asked for the connection to close after it.
        std::function<void(bool close)> ReplySent;
    };

    // stream, deadlines, budget and ticket outlive the writer.
    TReplyWriter(TByteStream& stream, TSessionDeadlines& deadlines, TReplyBudget& budget, TReplyBudget::TTicket& ticket,
                 TEvents events);

    // One part of the running call's packet, ahead of its reply.
    void SendPart(TEncodedResponse part);
    // The running call's reply is built: from now on its ticket holds the
    // bytes of its parts and of reply. Returns those bytes. Before SendReply.
    std::size_t SettleCall(const TRpcReply& reply);
    // The reply, after the parts sent before it; one at a time, the next
    // once ReplySent has been called.
    void SendReply(TRpcReply reply);
    // The connection is cut: frees every part and the reply, and leaves the budget.
    void Cut();

private:
    void Queue(TEncodedResponse bytes);
    void StartWrite();
    void WriteSome();
    void OnWrite(const asio::error_code& error, std::size_t bytes);
    void Free();

    TByteStream& stream_;
    TSessionDeadlines& deadlines_;
    TReplyBudget& budget_;
    TReplyBudget::TTicket& ticket_;
    const TEvents events_;
    // The parts of the reply and the reply, in order, the first being
    // written; each is freed once written.
    std::deque<TEncodedResponse> outgoing_;
    bool replyQueued_ = false;  // the last of outgoing_ is the reply
    bool closeAfterReply_ = false;
    std::size_t partBytes_ = 0;               // of the running call, sent or queued
    std::vector<asio::const_buffer> unsent_;  // of outgoing_'s first, from firstUnsent_ on
    std::size_t firstUnsent_ = 0;
    bool cut_ = false;
};

}  // namespace server
