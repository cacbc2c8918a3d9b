#pragma once
// Links a dataset to the controls that show it (grids, search buttons),
// each following it through a TDataLink that hears what changed.
#include <vector>

#include "component/TComponent.h"
#include "dataset/TDataChange.h"

class TClientDataSet;
class TDataLink;

class TDataSource : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TDataSource(TComponent* owner);
    // Links hear a Contents change as they let go of the source.
    ~TDataSource() override;

    TClientDataSet* DataSet() const { return dataSet_; }
    // Links hear a Contents change: the rows they show are others.
    void SetDataSet(TClientDataSet* dataSet);

private:
    friend class TClientDataSet;
    friend class TDataLink;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void Notify(TDataChange change);

    TClientDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};
