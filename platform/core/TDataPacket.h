#pragma once
// The opaque contents of a data packet (format: docs/datapacket.md), as a
// server reply carries it and a client dataset takes it whole. Immutable and
// cheap to copy: copies share the bytes.
#include <memory>
#include <string>
#include <string_view>

class TDataPacket {
public:
    TDataPacket() : bytes_(std::make_shared<const std::string>()) {}
    explicit TDataPacket(std::string bytes)
        : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

    std::string_view Bytes() const { return *bytes_; }
    bool operator==(const TDataPacket& other) const { return Bytes() == other.Bytes(); }

private:
    std::shared_ptr<const std::string> bytes_;
};
