#pragma once
// A loopback port that nobody listens on: bound to find it, closed again at
// once. What a test connects to for a server that cannot be reached.
#include <cstdint>

std::uint16_t UnusedPort();
