#pragma once
// The words of English that mark a text as not yet translated: what the
// tests of the user's texts look for in a text meant to be Portuguese. Only
// words that no Portuguese sentence of ours uses ("the", "cannot",
// "must"...); names such as "FieldName" or "$connect" are not words.
#include <string>
#include <string_view>
#include <vector>

// The marking words found in text, in order; empty for a Portuguese text.
std::vector<std::string> EnglishWords(std::string_view text);
