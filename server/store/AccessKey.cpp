#include "AccessKey.h"

#include "FieldRules.h"

namespace server {

namespace {

constexpr std::size_t kIssuerBaseFirst = 7, kIssuerBaseLast = 18;  // positions count from 1

bool AllowedAt(std::size_t position, char c) {
    if (c >= '0' && c <= '9') return true;
    return position >= kIssuerBaseFirst && position <= kIssuerBaseLast && c >= 'A' && c <= 'Z';
}

}  // namespace

char Mod11CheckDigit(std::string_view text) {
    int sum = 0, weight = 2;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum += (static_cast<unsigned char>(*it) - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return static_cast<char>('0' + (remainder < 2 ? 0 : 11 - remainder));
}

std::optional<std::string> AccessKeyProblem(std::string_view key) {
    for (unsigned char c : key)
        if (c >= 0x80) return "access key " + Quoted(key) + " holds a character other than digits and letters A-Z";
    if (key.size() != kAccessKeyLength)
        return "access key " + Quoted(key) + " must have 44 characters, has " + std::to_string(key.size());
    for (std::size_t i = 0; i < key.size(); ++i)
        if (!AllowedAt(i + 1, key[i]))
            return "access key " + Quoted(key) + " has '" + std::string(1, key[i]) + "' at position " +
                   std::to_string(i + 1) + ", where only " +
                   (i + 1 >= kIssuerBaseFirst && i + 1 <= kIssuerBaseLast ? "digits and letters A-Z" : "digits") +
                   " are allowed";
    const char expected = Mod11CheckDigit(key.substr(0, kAccessKeyLength - 1));
    if (key.back() != expected)
        return "access key " + Quoted(key) + " has the wrong check digit " + std::string(1, key.back()) +
               " (expected " + std::string(1, expected) + ")";
    return std::nullopt;
}

}  // namespace server
