#pragma once
// How IEs compare. People write an IE with or without dots, slashes, dashes
// and blanks ("110.042.490.114" is "110042490114"), and some registrations
// hold a word ("ISENTO"), so two IEs are one when they agree without those
// marks and with letters in capitals. The store keeps each IE as it was
// registered and the screen sends back what it was given, so the remote
// methods compare exactly; the admin commands and the import use this rule.
#include <string>
#include <string_view>
#include <vector>

#include "TStoreConnection.h"

namespace server {

std::string IeComparisonForm(std::string_view ie);

// The IEs of company registered under ie: ie alone when it is registered as
// written; else every IE of the company with ie's comparison form (more than
// one only in a store written before this rule, or by other tools).
std::vector<std::string> RegisteredIes(TStoreConnection& db, std::string_view company, std::string_view ie);

// The one IE of company registered under ie; otherwise empty, and in
// problem why: the company or the IE is not registered, or ie is ambiguous.
std::string RegisteredIe(TStoreConnection& db, std::string_view company, std::string_view ie, std::string& problem);

}  // namespace server
