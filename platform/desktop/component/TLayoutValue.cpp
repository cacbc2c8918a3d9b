#include "component/TLayoutValue.h"

const char* TLayoutValue::KindName() const {
    switch (Kind) {
        case TKind::Integer: return "an integer";
        case TKind::Float: return "a number";
        case TKind::String: return "a quoted text";
        case TKind::Identifier: return "a name";
        case TKind::Set: return "a set";
        case TKind::StringList: return "a list of texts";
        case TKind::Collection: return "a collection";
    }
    return "a value";
}
