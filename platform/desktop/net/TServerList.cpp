/*
 * Keeps the application servers in the order they are tried and steps from one to the next.
 */
#include "TServerList.h"

#include <algorithm>
#include <random>

std::string TServerAddress::Text() const {
    const std::string port = std::to_string(Port);
    // A colon in Host marks an IPv6 address: ::1 with port 2111 gives [::1]:2111.
    return Host.find(':') == std::string::npos ? Host + ":" + port : "[" + Host + "]:" + port;
}

TServerList::TServerList(std::vector<TServerAddress> servers, TServerTrust trust, TServerOrder order)
    : servers_(std::move(servers)), trust_(std::move(trust)) {
    if (order == TServerOrder::Random)
        std::shuffle(servers_.begin(), servers_.end(), std::mt19937(std::random_device{}()));
}

void TServerList::Failed(std::size_t index) {
    // With three servers, index 2 wraps to 0; an empty list would divide by zero.
    if (index == inUse_ && !servers_.empty()) inUse_ = (inUse_ + 1) % servers_.size();
}

std::string TServerList::Text() const {
    std::string text;
    for (const TServerAddress& server : servers_) text += (text.empty() ? "" : ", ") + server.Text();
    return text;
}
