#pragma once
// Makes field values read another row of the table than the current one
// while a display text or a sort key of that row is made, and puts the
// previous row back on every way out.
#include <optional>

#include "dataset/TClientDataSet.h"

class TClientDataSet::TReadRowScope {
public:
    TReadRowScope(TClientDataSet& dataSet, std::size_t row) : dataSet_(dataSet), previous_(dataSet.readRow_) {
        dataSet_.readRow_ = row;
    }
    ~TReadRowScope() { dataSet_.readRow_ = previous_; }
    TReadRowScope(const TReadRowScope&) = delete;
    TReadRowScope& operator=(const TReadRowScope&) = delete;

private:
    TClientDataSet& dataSet_;
    std::optional<std::size_t> previous_;
};
