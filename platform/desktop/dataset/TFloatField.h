#pragma once
#include "dataset/TField.h"

class TFloatField : public TField {
    PM_DECLARE_CLASSINFO
public:
    using TField::TField;
    TFieldKind DataType() const override { return TFieldKind::Float; }

protected:
    // An amount up to 999.999.999,99 with its separators.
    int DefaultDisplayWidth() const override { return 14; }
};
