/*
 * Keeps a link and its source in step: the link leaves the old source before joining the new one,
 * and its destructor detaches it.
 */
#include "dataset/TDataLink.h"

#include "dataset/TDataSource.h"

TDataLink::TDataLink(TChangeHandler onChange) : onChange_(std::move(onChange)) {}

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == source_) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
}

TClientDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }
