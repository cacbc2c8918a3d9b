/*
 * Parses a date option, turning text that ParseDate cannot read into a usage error that quotes it.
 */
#include "Commands.h"
#include "EUsageError.h"
#include "store/DateText.h"
#include "store/FieldRules.h"

namespace server {

TDateTime DateOption(const std::string& what, const std::string& text) {
    const auto date = ParseDate(text);
    if (!date) throw EUsageError(what + " " + Quoted(text) + " não é uma data como 2026-01-31");
    return *date;
}

}  // namespace server
