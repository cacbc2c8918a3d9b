#pragma once
// One object of a layout text, as read: the component it creates (object) or
// adjusts (inherited), its property values and the objects nested in it.
#include <string>
#include <vector>

#include "component/TLayoutValue.h"

struct TLayoutNode {
    enum class TKind { Object, Inherited };

    TKind Kind = TKind::Object;
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<TLayoutProperty> Properties;
    std::vector<TLayoutNode> Children;
};
