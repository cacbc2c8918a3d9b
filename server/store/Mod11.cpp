/*
 * Computes the mod-11 check digit in one pass from the last character.
 */
#include "Mod11.h"

namespace server {

char Mod11CheckDigit(std::string_view text) {
    int sum = 0, weight = 2;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum += (static_cast<unsigned char>(*it) - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // For "12" the sum is 2*2 + 1*3 = 7, giving '4'.
    const int remainder = sum % 11;
    return static_cast<char>('0' + (remainder < 2 ? 0 : 11 - remainder));
}

}  // namespace server
