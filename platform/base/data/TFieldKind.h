#pragma once
// The kinds of values a data packet column and a dataset field hold. The
// numbers are those of the packet format (docs/datapacket.md).
#include <cstdint>
#include <string_view>

enum class TFieldKind : std::uint8_t { String = 1, Float = 2, DateTime = 3, Integer = 4, Boolean = 5 };

const char* FieldKindName(TFieldKind kind);
// The kind in the user's words, for the texts the user reads ("texto").
std::string_view FieldKindText(TFieldKind kind);
