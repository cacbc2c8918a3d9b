/*
 * Adds Size and FixedChar to the properties a text field takes from TField, and registers the
 * class during static initialization.
 */
#include "dataset/TStringField.h"

#include "component/TClassInfoBuilder.h"
#include "data/EDatabaseError.h"
#include "dataset/DataSetMessages.h"

void TStringField::SetSize(int size) {
    // The check comes before the assignment, so a refused size leaves the old one. The size also
    // serves as the default display width.
    if (size < 1)
        throw EDatabaseError(Message<TDataSetText::FieldSizeNotPositive>(Message<TDataSetText::FieldAlone>(FieldName()),
                                                                         std::to_string(size)));
    size_ = size;
}

const TClassInfo& TStringField::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TStringField>("TStringField", &TField::StaticClassInfo())
                                       .Creatable()
                                       .Property("Size", &TStringField::SetSize)
                                       .Property("FixedChar", &TStringField::SetFixedChar)
                                       .Build();
    return info;
}

static TClassRegistration registration(TStringField::StaticClassInfo());
