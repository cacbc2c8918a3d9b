#pragma once
// A layer's message catalogue: an enum of its messages and a table that
// gives each its text in Brazilian Portuguese (an entry may carry more, as
// the server's codes do). Placeholders {1} to {n} take the values in the
// order given. Message<Id>(values...) finds the table through the enum's
// Catalogue(id), by argument-dependent lookup, and checks at compile time
// that the values fill the placeholders.
//
// How the texts read: what failed, with which value, and what to do
// ("A empresa '31' não está cadastrada. Verifique o código da empresa.").
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

template <class TId>
struct TMessage {
    TId Id;
    std::string_view Text;
};

// The highest placeholder {n} of text; 0 when it has none.
constexpr std::size_t PlaceholderCount(std::string_view text) {
    std::size_t highest = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != '{') continue;
        std::size_t n = 0, j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            n = n * 10 + static_cast<std::size_t>(text[j++] - '0');
        if (j < text.size() && j > i + 1 && text[j] == '}' && n > highest) highest = n;
    }
    return highest;
}

// Whether every entry of table sits at the position of its id: the enum and
// the table are written apart, and a message must never show another's text.
template <class TEntry, std::size_t N>
constexpr bool InIdOrder(const TEntry (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].Id) != i) return false;
    return true;
}

// The text of a message without placeholders, such as a noun the
// sentences take as a value.
template <class TId>
constexpr std::string_view TextOf(TId id) {
    return Catalogue(id)[static_cast<std::size_t>(id)].Text;
}

// text with each {n} replaced by the n-th of values.
std::string FormatMessage(std::string_view text, std::initializer_list<std::string_view> values);

template <auto Id, class... TValues>
std::string Message(const TValues&... values) {
    constexpr std::string_view text = Catalogue(Id)[static_cast<std::size_t>(Id)].Text;
    static_assert(PlaceholderCount(text) == sizeof...(TValues), "the values must fill the message's placeholders");
    return FormatMessage(text, {std::string_view(values)...});
}
