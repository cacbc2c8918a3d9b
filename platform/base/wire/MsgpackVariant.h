#pragma once
// Variant values as msgpack: nil, boolean, integer, float64, str (UTF-8),
// timestamp (extension -1) for date-times, bin for data packets, array.
// A date-time is a wall-clock reading; it travels as the timestamp of that
// reading taken as UTC, so both ends read back the same clock figures.
#include <msgpack.hpp>

#include "core/Variant.h"

// Appends value. An Error value has no msgpack form and a text that is not
// UTF-8 must not travel: both fail with EWireError.
void PackVariant(msgpack::packer<msgpack::sbuffer>& packer, const Variant& value);

// The value of a msgpack object. Maps, extensions other than timestamps,
// integers beyond 64 signed bits and texts that are not UTF-8 fail with
// EWireError naming what was found.
Variant UnpackVariant(const msgpack::object& object);
