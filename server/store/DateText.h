#pragma once
// The text forms of dates that the store keeps and the admin commands read:
// 'YYYY-MM-DD' for dates, 'YYYY-MM-DD HH:MM:SS' for moments, both on the
// wall clock of the server's time zone.
#include <optional>
#include <string>
#include <string_view>

#include "core/TDateTime.h"

namespace server {

std::string FormatDate(TDateTime date);
std::string FormatDateTime(TDateTime moment);  // to the second

// 'YYYY-MM-DD' only; nullopt for any other text or a date that does not exist.
std::optional<TDateTime> ParseDate(std::string_view text);
// 'YYYY-MM-DD', optionally followed by ' ' or 'T' and 'HH:MM' or 'HH:MM:SS';
// nullopt for any other text or a moment that does not exist.
std::optional<TDateTime> ParseDateTime(std::string_view text);

// A date or moment as the store wrote it; fails with EStoreError naming the
// database for a text that no program of ours wrote.
TDateTime StoredDateTime(std::string_view text, std::string_view database);

}  // namespace server
