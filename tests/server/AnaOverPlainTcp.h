#pragma once
// A desktop's connection to a real server process of the tests, over plain
// TCP, as the fixture's operator ana: the remote data module named, the
// limits a desktop has, refusals returned as replies for the test to check.
// Not opened: the first call opens it.
#include <cstdint>
#include <memory>

#include "net/TSocketConnection.h"

std::unique_ptr<TSocketConnection> AnaOverPlainTcp(std::uint16_t port);
