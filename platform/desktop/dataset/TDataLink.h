#pragma once
// How a control follows a data source: it hears every change of the linked
// dataset, and it lets go of the source by itself when the source is
// destroyed first, so a control never holds a dead source whatever order
// the components of a form are destroyed in.
#include <functional>

#include "dataset/TDataChange.h"

class TClientDataSet;
class TDataSource;

class TDataLink {
public:
    using TChangeHandler = std::function<void(TDataChange change)>;

    explicit TDataLink(TChangeHandler onChange);
    ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    // The source's dataset, or nullptr.
    TClientDataSet* DataSet() const;

private:
    friend class TDataSource;

    TDataSource* source_ = nullptr;
    TChangeHandler onChange_;
};
