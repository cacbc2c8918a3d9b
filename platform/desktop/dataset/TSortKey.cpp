/*
 * Builds a row's sort key from a field and orders two such keys. Of fills the member that suits
 * the field's kind and leaves the others at their defaults, so they tie in the comparison.
 */
#include "dataset/TSortKey.h"

#include "core/TextFold.h"
#include "dataset/TField.h"

TSortKey TSortKey::Of(const TField& field) {
    TSortKey key;
    switch (field.DataType()) {
        case TFieldKind::String:
        case TFieldKind::Boolean: key.text_ = FoldedText(field.DisplayText()); return key;
        case TFieldKind::Float:
        case TFieldKind::DateTime:
        case TFieldKind::Integer: break;
    }
    key.null_ = field.IsNull();
    if (key.null_) return key;
    if (field.DataType() == TFieldKind::Float)
        key.number_ = field.AsFloat();
    else if (field.DataType() == TFieldKind::DateTime)
        key.whole_ = field.AsDateTime().UnixMilliseconds();
    else
        key.whole_ = field.AsInteger();
    return key;
}

std::weak_ordering TSortKey::operator<=>(const TSortKey& other) const {
    // Null is compared first because a null key keeps 0 in number_ and whole_, and would otherwise
    // tie with a real 0.
    if (null_ != other.null_) return null_ ? std::weak_ordering::less : std::weak_ordering::greater;
    if (const auto byNumber = std::weak_order(number_, other.number_); byNumber != 0) return byNumber;
    if (const auto byWhole = whole_ <=> other.whole_; byWhole != 0) return byWhole;
    return text_ <=> other.text_;
}
