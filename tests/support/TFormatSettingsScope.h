#pragma once
// The process's regional settings replaced for the life of the object, and
// put back as they were when it goes, whatever the test did to them meanwhile.
#include "format/TFormatSettings.h"

class TFormatSettingsScope {
public:
    explicit TFormatSettingsScope(const TFormatSettings& settings) : saved_(FormatSettings()) {
        FormatSettings() = settings;
    }
    ~TFormatSettingsScope() { FormatSettings() = saved_; }
    TFormatSettingsScope(const TFormatSettingsScope&) = delete;
    TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

private:
    TFormatSettings saved_;
};
