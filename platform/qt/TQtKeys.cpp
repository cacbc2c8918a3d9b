/*
 * Qt key events are translated here into platform key codes, shift states and typed characters.
 * The three functions are independent and keep no state beyond a constant table, so one key press
 * can yield a code, characters, both or neither.
 */
#include "TQtKeys.h"

#include <unordered_map>

#include "ui/KeyCodes.h"

std::optional<std::uint16_t> VirtualKeyOf(int qtKey) {
    static const std::unordered_map<int, std::uint16_t> keys{
        {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, VK_APPS},
    };
    if (auto it = keys.find(qtKey); it != keys.end()) return it->second;
    // Qt numbers letters and digits consecutively, so an offset is enough: Key_C is Key_A + 2 and
    // gives 'C', with or without Shift.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<std::uint16_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::uint16_t>('0' + (qtKey - Qt::Key_0));
    // F5 gives VK_F1 + 4; F13 and above fall through to nullopt.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<std::uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    return std::nullopt;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) shift.Include(ssShift);
    if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
    if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
    return shift;
}

std::u32string TypedCharacters(const QKeyEvent& event) {
    const auto modifiers = event.modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Exactly one of the two held means a command, so Ctrl+C types nothing, while AltGr sets both
    // and passes.
    if (ctrl != alt) return {};
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return U"\r";
        case Qt::Key_Escape: return U"\x1b";
        case Qt::Key_Backspace: return U"\b";
        default: break;
    }
    std::u32string typed;
    // UCS-4 keeps a character outside the basic plane in one piece. The filter drops control
    // characters such as Tab's 0x09.
    for (char32_t ch : event.text().toUcs4())
        if (ch >= 0x20 && ch != 0x7F) typed.push_back(ch);
    return typed;
}
