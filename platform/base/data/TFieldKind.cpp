#include "data/TFieldKind.h"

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
