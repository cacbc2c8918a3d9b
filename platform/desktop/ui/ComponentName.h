#pragma once
// How errors and logs name a component: its name, or its class when unnamed.
#include <string>

#include "component/TComponent.h"

inline std::string NameOf(const TComponent& component) {
    return component.Name().empty() ? "(unnamed " + component.ClassInfo().Name + ")" : component.Name();
}
