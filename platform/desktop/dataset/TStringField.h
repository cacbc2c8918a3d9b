#pragma once
#include "dataset/TField.h"

class TStringField : public TField {
    PM_DECLARE_CLASSINFO
public:
    using TField::TField;
    TFieldKind DataType() const override { return TFieldKind::String; }

    // Most characters a value may hold; a packet with a longer text is refused.
    int Size() const { return size_; }
    void SetSize(int size);
    // A fixed-length text column (CHAR rather than VARCHAR); values are shown
    // as the packet holds them.
    bool FixedChar() const { return fixedChar_; }
    void SetFixedChar(bool fixedChar) { fixedChar_ = fixedChar; }

protected:
    int DefaultDisplayWidth() const override { return size_; }

private:
    int size_ = 20;
    bool fixedChar_ = false;
};
