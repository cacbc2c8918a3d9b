/*
 * Measures text through the backend if one is installed, otherwise by character count times digit
 * width: 5 characters at 7 pixels give 35.
 */
#include "TextWidth.h"

#include "TApplication.h"
#include "TFont.h"
#include "core/Utf8.h"

int TextWidth(const TFont& font, const std::string& text) {
    const TUserInterfaceBackend* backend = Application ? Application->BackendOrNull() : nullptr;
    return backend ? backend->TextWidth(font, text) : EstimatedTextWidth(font, text);
}

int EstimatedTextWidth(const TFont& font, const std::string& text) {
    return static_cast<int>(Utf8::Length(text)) * font.DigitWidth();
}

int TUserInterfaceBackend::TextWidth(const TFont& font, const std::string& text) const {
    // Calling the free TextWidth here would recurse endlessly.
    return EstimatedTextWidth(font, text);
}
