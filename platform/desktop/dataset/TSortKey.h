#pragma once
// What a row sorts by in one field (TClientDataSet::SortBy): numbers and
// date-times by their value, texts and booleans by their display text as a
// person compares it (core/TextFold.h). A null number or date-time comes
// before every value, as an empty text does; every double has its place,
// not-a-number too, so any packet sorts.
#include <compare>
#include <cstdint>
#include <string>

class TField;

class TSortKey {
public:
    // The key of field's value in the row being read.
    static TSortKey Of(const TField& field);

    // Keys of one field compare; keys of fields of other kinds never meet.
    std::weak_ordering operator<=>(const TSortKey& other) const;
    bool operator==(const TSortKey& other) const { return (*this <=> other) == 0; }

private:
    bool null_ = false;
    double number_ = 0;       // Float
    std::int64_t whole_ = 0;  // Integer, and DateTime's milliseconds
    std::string text_;        // String and Boolean, folded
};
