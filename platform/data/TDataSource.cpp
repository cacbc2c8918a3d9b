/*
 * Stands between one dataset and the listeners that follow it. SetDataSet keeps the link
 * registered with the dataset, and the destructor unregisters it; Notify passes a change on to the
 * listeners in the order of their ids. The class information registered at the end lets a layout
 * create the component and set DataSet by reference.
 */
#include "data/TDataSource.h"

#include <vector>

#include "core/TClassInfoBuilder.h"
#include "data/TClientDataSet.h"

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    if (dataSet_) dataSet_->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddDataSource(this);
    Notify(TDataChange::Contents);
}

int TDataSource::AddListener(TDataChangeListener listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void TDataSource::RemoveListener(int id) { listeners_.erase(id); }

void TDataSource::Notify(TDataChange change) {
    // The ids are taken beforehand because a listener may change the map during the loop. One
    // removed meanwhile is skipped by the lookup, and one added meanwhile waits for the next
    // change.
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners_) ids.push_back(id);
    for (int id : ids) {
        auto it = listeners_.find(id);
        // Copied: the listener may remove itself while it runs.
        if (it != listeners_.end()) TDataChangeListener(it->second)(change);
    }
}

const TClassInfo& TDataSource::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TDataSource>("TDataSource", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Reference("DataSet", &TDataSource::SetDataSet)
                                       .Build();
    return info;
}

static TClassRegistration registration(TDataSource::StaticClassInfo());
