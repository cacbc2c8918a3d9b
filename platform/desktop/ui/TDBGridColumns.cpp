/*
 * Changes the column list first, then calls DataChanged so the grid rescrolls and redraws.
 */
#include "TDBGridColumns.h"

#include "TDBGrid.h"

TColumn& TDBGridColumns::Add() {
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_.DataChanged();
    return *items_.back();
}

void TDBGridColumns::Clear() {
    items_.clear();
    grid_.DataChanged();
}
