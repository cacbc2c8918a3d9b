#pragma once
// Links a dataset to the controls that show it (grids, search buttons) and
// tells them what changed.
#include <functional>
#include <map>

#include "core/TComponent.h"
#include "data/TDataChange.h"

class TClientDataSet;

class TDataSource : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TClientDataSet* dataSet);

    // Listeners hear every change of the linked dataset, and a Contents
    // change when the link itself changes. A listener may remove itself or
    // others while it is called.
    using TDataChangeListener = std::function<void(TDataChange change)>;
    int AddListener(TDataChangeListener listener);
    void RemoveListener(int id);

private:
    friend class TClientDataSet;
    void Notify(TDataChange change);

    TClientDataSet* dataSet_ = nullptr;
    std::map<int, TDataChangeListener> listeners_;
    int nextListener_ = 1;
};
