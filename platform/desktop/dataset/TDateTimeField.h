/*
 * Field kind for date-time values; its default width applies while DisplayWidth is 0.
 */
#pragma once
#include "dataset/TField.h"

class TDateTimeField : public TField {
    PM_DECLARE_CLASSINFO
public:
    using TField::TField;
    TFieldKind DataType() const override { return TFieldKind::DateTime; }

protected:
    int DefaultDisplayWidth() const override { return 18; }  // dd/mm/yyyy hh:nn:ss
};
