#pragma once
// The signatures of the platform's events. A published handler attached by a
// layout must take exactly these parameters.
#include <cstdint>
#include <functional>

#include "TCloseAction.h"
#include "TShiftState.h"
#include "component/TNotifyEvent.h"

class TObject;

using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char32_t& key)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
