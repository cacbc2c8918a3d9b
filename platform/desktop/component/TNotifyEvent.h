#pragma once
// The plain event of every layer: something happened to sender. The user
// interface's other event signatures build on it (ui/Events.h); the client
// connection fires it before it connects.
#include <functional>

class TObject;

using TNotifyEvent = std::function<void(TObject* sender)>;
