/*
 * Describes TIntegerField as a creatable class with TField as its parent, and registers it during
 * static initialization.
 */
#include "dataset/TIntegerField.h"

#include "component/TClassInfoBuilder.h"

const TClassInfo& TIntegerField::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TIntegerField>("TIntegerField", &TField::StaticClassInfo()).Creatable().Build();
    return info;
}

static TClassRegistration registration(TIntegerField::StaticClassInfo());
