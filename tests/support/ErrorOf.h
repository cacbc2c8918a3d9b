#pragma once
// The message of the error a call raised, for tests that check the exact
// words: empty when the call raised nothing. Only errors of class E (the
// platform's Exception unless told) are caught; any other reaches the test.
#include <string>

#include "core/Exceptions.h"

template <class E = Exception, class F>
std::string ErrorOf(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.Message();
    }
    return {};
}
