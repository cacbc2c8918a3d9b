/*
 * Describes TFloatField as a creatable class with TField's properties alone, and registers it
 * during static initialization.
 */
#include "dataset/TFloatField.h"

#include "component/TClassInfoBuilder.h"

const TClassInfo& TFloatField::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TFloatField>("TFloatField", &TField::StaticClassInfo()).Creatable().Build();
    return info;
}

static TClassRegistration registration(TFloatField::StaticClassInfo());
