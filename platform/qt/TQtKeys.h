#pragma once
// Qt's keys as the platform's key codes and shift states.
#include <QKeyEvent>
#include <cstdint>
#include <optional>

#include "ui/TShiftState.h"

// The platform key code of a Qt key (Backtab is Tab; the caller adds
// Shift), or nullopt for keys the platform has no code for.
std::optional<std::uint16_t> VirtualKeyOf(int qtKey);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

// The characters a key press types, as the platform takes them: printable
// text, and Return, Escape and Backspace as '\r', '\x1b' and '\b'; nothing
// while Ctrl or Alt (but not AltGr, which is both) is held.
std::u32string TypedCharacters(const QKeyEvent& event);
