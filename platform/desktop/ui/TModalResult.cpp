/*
 * Gives a modal result its constant's name for display, by using the value as an index into the
 * table; anything outside 0 to 11 becomes plain digits.
 */
#include "TModalResult.h"

#include <array>

std::string ModalResultName(TModalResult result) {
    static constexpr std::array<const char*, 12> names{"mrNone",  "mrOk",      "mrCancel",   "mrAbort",
                                                       "mrRetry", "mrIgnore",  "mrYes",      "mrNo",
                                                       "mrAll",   "mrNoToAll", "mrYesToAll", "mrClose"};
    if (result >= 0 && result < static_cast<int>(names.size())) return names[static_cast<std::size_t>(result)];
    return std::to_string(result);
}
