#pragma once
// A persistent field of a client dataset: one named column as the screen
// declares it, with the settings that decide how it is shown. Reading a value
// reads the dataset's current row, or, while DisplayTextAt or WithRow runs,
// the row being drawn or read. Rows count in the dataset's order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "component/TComponent.h"
#include "core/TDateTime.h"
#include "data/TFieldKind.h"

class TClientDataSet;
class TField;

// Text arrives empty; the handler sets what is shown. DisplayText tells the
// text for display from the text for editing.
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;

class TField : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    virtual TFieldKind DataType() const = 0;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string name);
    // The column title; the field name until set.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string label);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Characters a column shows by default; each kind has its own default,
    // which setting 0 restores.
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
    void SetDisplayWidth(int width);

    TClientDataSet* DataSet() const { return dataSet_; }
    // Adds the field to dataset's fields (nullptr: to none). Fails while
    // either dataset is active: its rows were matched against its fields.
    void SetDataSet(TClientDataSet* dataSet);
    // A field nested in a dataset in a layout joins that dataset; nested in
    // anything else it is refused, as it could never be given one.
    void SetParentComponent(TComponent* parent) override;

    // The value of the row being read. A null value reads as "", 0 or the
    // default date-time; IsNull tells it from a real one. An active dataset
    // without rows reads as null; a closed one fails with EDatabaseError.
    bool IsNull() const;
    // Strings as they are, floats as FloatToStr, date-times as DateTimeToStr.
    std::string AsString() const;
    double AsFloat() const;  // float and integer fields
    TDateTime AsDateTime() const;
    std::int64_t AsInteger() const;

    // The text for display and for editing: OnGetText's when it is set,
    // otherwise AsString.
    std::string DisplayText() const;
    std::string Text() const;
    // The display text of row (0 is the first), the handler reading that
    // row's values, without moving the dataset's current row.
    std::string DisplayTextAt(int row) const;
    // AsString, AsFloat, AsDateTime and IsNull of row, likewise.
    std::string AsStringAt(int row) const;
    double AsFloatAt(int row) const;
    TDateTime AsDateTimeAt(int row) const;
    bool IsNullAt(int row) const;
    // Runs read with the values of every field of the dataset read from row,
    // the current row unmoved; fails with EDatabaseError for a row that does
    // not exist.
    void WithRow(int row, const std::function<void()>& read) const;

    TFieldGetTextEvent OnGetText;

protected:
    virtual int DefaultDisplayWidth() const = 0;

private:
    friend class TClientDataSet;

    std::string GetText(bool displayText) const;
    template <class T>
    T ReadAt(int row, T (TField::*read)() const) const;
    // The row that values are read from, nullopt for a dataset without rows.
    std::optional<std::size_t> ReadRow() const;
    [[noreturn]] void FailConversion(TFieldKind wanted) const;
    std::string Describe() const;

    std::string fieldName_;
    std::string displayLabel_;
    bool visible_ = true;
    int displayWidth_ = 0;
    TClientDataSet* dataSet_ = nullptr;
    std::size_t column_ = 0;  // in the dataset's table, set when it loads
};
