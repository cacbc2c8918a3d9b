/*
 * Passes each change of the dataset on to the registered links. SetDataSet leaves the old dataset
 * before joining the new one, then tells the links. The destructor leaves the dataset first, so no
 * change from it can arrive while the links are being let go.
 */
#include "dataset/TDataSource.h"

#include <algorithm>

#include "component/TClassInfoBuilder.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataLink.h"

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    if (dataSet_) dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
    // The list is moved out and every link's source_ cleared before the first handler runs. A
    // handler that asks its link for the dataset then gets nullptr, as does one that asks another
    // link of this source.
    const std::vector<TDataLink*> links = std::move(links_);
    links_.clear();
    for (TDataLink* link : links) link->source_ = nullptr;
    for (TDataLink* link : links) link->onChange_(TDataChange::Contents);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddDataSource(this);
    Notify(TDataChange::Contents);
}

void TDataSource::AddLink(TDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link) { std::erase(links_, link); }

void TDataSource::Notify(TDataChange change) {
    // A link's handler may detach links, its own among them.
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->onChange_(change);
}

const TClassInfo& TDataSource::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TDataSource>("TDataSource", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Reference("DataSet", &TDataSource::SetDataSet)
                                       .Build();
    return info;
}

static TClassRegistration registration(TDataSource::StaticClassInfo());
