#pragma once
// The client session of a test logged in as login at the server on this
// machine's port, over plain TCP as the in-process and test servers serve.
#include <cstdint>
#include <string>

void LogInOverPlainTcp(std::uint16_t port, const std::string& login, const std::string& password);
