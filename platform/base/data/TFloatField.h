/*
 * Specializes TField for Float values, with a default display width of 10.
 */
#pragma once
#include "data/TField.h"

class TFloatField : public TField {
    PM_DECLARE_CLASSINFO
public:
    using TField::TField;
    TFieldKind DataType() const override { return TFieldKind::Float; }

protected:
    int DefaultDisplayWidth() const override { return 10; }
};
