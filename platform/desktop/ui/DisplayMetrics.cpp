/*
 * Answers measurements from the installed backend, or from estimates when there is none. The
 * default methods of TUserInterfaceBackend return the same estimates, so a backend without metrics
 * gives the same figures as no backend.
 */
#include "DisplayMetrics.h"

#include "TApplication.h"
#include "TFont.h"
#include "core/Utf8.h"

namespace {

const TUserInterfaceBackend* InstalledBackend() { return Application ? Application->BackendOrNull() : nullptr; }

}  // namespace

int TextWidth(const TFont& font, const std::string& text) {
    const TUserInterfaceBackend* backend = InstalledBackend();
    return backend ? backend->TextWidth(font, text) : EstimatedTextWidth(font, text);
}

int EstimatedTextWidth(const TFont& font, const std::string& text) {
    // Counts characters, not bytes: five characters at a digit width of 7 give 35 pixels.
    return static_cast<int>(Utf8::Length(text)) * font.DigitWidth();
}

int ScrollBarSize() {
    const TUserInterfaceBackend* backend = InstalledBackend();
    return backend ? backend->ScrollBarSize() : EstimatedScrollBarSize;
}

int TUserInterfaceBackend::TextWidth(const TFont& font, const std::string& text) const {
    return EstimatedTextWidth(font, text);
}

int TUserInterfaceBackend::ScrollBarSize() const { return EstimatedScrollBarSize; }
