#pragma once
// The constants of the data packet format that its writer and reader share.
// docs/datapacket.md documents every byte.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "data/TFieldKind.h"

static_assert(std::endian::native == std::endian::little, "data packets are little-endian and read in place");

namespace DataPacketFormat {

inline constexpr char Magic[4] = {'P', 'M', 'D', 'P'};
// Version 1: all rows in one column-major block. Version 2: the rows in
// groups, each column-major, so a packet can leave group by group while its
// rows are still being read.
inline constexpr std::uint16_t WholeVersion = 1;
inline constexpr std::uint16_t GroupedVersion = 2;
inline constexpr std::size_t HeaderSize = 16;
// Version 2: before each group, its row count and the bytes of its sections;
// a head of no rows ends the packet, with the packet's row count.
inline constexpr std::size_t GroupHeadSize = 8;
inline constexpr std::size_t DescriptorSize = 8;  // before the name bytes
inline constexpr std::size_t MaxNameBytes = 255;
inline constexpr std::uint8_t FixedCharFlag = 0x01;
// Every section starts at a multiple of this, counted from the packet's
// first byte, so a reader may map the value arrays directly.
inline constexpr std::size_t Alignment = 8;

constexpr std::size_t Padded(std::size_t offset) { return (offset + Alignment - 1) / Alignment * Alignment; }

constexpr std::size_t BitmapBytes(std::size_t rows) { return (rows + 7) / 8; }

// Bytes per value of the fixed-width kinds; 0 for strings.
constexpr std::size_t ValueWidth(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::Float:
        case TFieldKind::DateTime:
        case TFieldKind::Integer: return 8;
        case TFieldKind::Boolean: return 1;
        case TFieldKind::String: break;
    }
    return 0;
}

}  // namespace DataPacketFormat
