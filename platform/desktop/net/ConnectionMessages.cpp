/*
 * Turns an asio error from a failed connection into two user texts, testing groups of codes in
 * turn and quoting the system's own message when none fits. TClientChannel puts both into its
 * connect error, but only What into its lost-connection error.
 */
#include "ConnectionMessages.h"

#include <asio.hpp>

TSystemErrorText DescribeSystemError(const std::error_code& error, const std::string& host) {
    const auto text = [](TConnectionText id) { return std::string(TextOf(id)); };
    // Comparing with an asio enumerator matches category as well as number, so a resolver code is
    // not mistaken for a system error of equal value.
    if (error == asio::error::connection_refused)
        return {text(TConnectionText::SystemRefused), text(TConnectionText::CheckServerRunning)};
    if (error == asio::error::timed_out)
        return {text(TConnectionText::SystemTimedOut), text(TConnectionText::CheckNetwork)};
    if (error == asio::error::host_unreachable || error == asio::error::network_unreachable ||
        error == asio::error::network_down)
        return {text(TConnectionText::SystemUnreachable), text(TConnectionText::CheckAddress)};
    if (error == asio::error::connection_reset || error == asio::error::connection_aborted ||
        error == asio::error::broken_pipe)
        return {text(TConnectionText::SystemReset), text(TConnectionText::CheckTryAgain)};
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data)
        return {Message<TConnectionText::SystemNameNotFound>(host), text(TConnectionText::CheckHostName)};
    return {Message<TConnectionText::SystemOther>(error.message()), text(TConnectionText::CheckTryAgain)};
}
