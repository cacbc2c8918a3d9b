/*
 * Field kind for whole numbers, read through AsInteger or, converted to double, AsFloat.
 */
#pragma once
#include "dataset/TField.h"

class TIntegerField : public TField {
    PM_DECLARE_CLASSINFO
public:
    using TField::TField;
    TFieldKind DataType() const override { return TFieldKind::Integer; }

protected:
    int DefaultDisplayWidth() const override { return 11; }
};
