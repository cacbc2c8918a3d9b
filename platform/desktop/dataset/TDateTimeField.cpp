/*
 * Describes TDateTimeField as a creatable class that adds no properties to TField's, and registers
 * it during static initialization.
 */
#include "dataset/TDateTimeField.h"

#include "component/TClassInfoBuilder.h"

const TClassInfo& TDateTimeField::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TDateTimeField>("TDateTimeField", &TField::StaticClassInfo()).Creatable().Build();
    return info;
}

static TClassRegistration registration(TDateTimeField::StaticClassInfo());
