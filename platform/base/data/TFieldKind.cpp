/*
 * Turns a field kind into text by two routes: fixed English identifiers, and wording fetched
 * through TextOf for the user. Neither switch has a default, so a value that is no enumerator,
 * such as 0 cast from a byte, reaches the final return.
 */
#include "data/TFieldKind.h"

#include "core/PlatformMessages.h"

const char* FieldKindName(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::String: return "String";
        case TFieldKind::Float: return "Float";
        case TFieldKind::DateTime: return "DateTime";
        case TFieldKind::Integer: return "Integer";
        case TFieldKind::Boolean: return "Boolean";
    }
    return "unknown kind";
}

std::string_view FieldKindText(TFieldKind kind) {
    switch (kind) {
        case TFieldKind::String: return TextOf(TPlatformText::KindText);
        case TFieldKind::Float: return TextOf(TPlatformText::KindNumber);
        case TFieldKind::DateTime: return TextOf(TPlatformText::KindDateTime);
        case TFieldKind::Integer: return TextOf(TPlatformText::KindInteger);
        case TFieldKind::Boolean: return TextOf(TPlatformText::KindBoolean);
    }
    return "?";
}
