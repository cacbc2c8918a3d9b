#pragma once
#include "component/TEnumNames.h"
#include "component/TSet.h"

enum TDBGridOption {
    dgEditing,  // cells can be edited in place
    dgAlwaysShowEditor,
    dgTitles,        // a title row above the data
    dgIndicator,     // a row-indicator column on the left
    dgColumnResize,  // the user may resize and move columns
    dgColLines,
    dgRowLines,
    dgTabs,       // Tab and Shift+Tab move between the grid's cells
    dgRowSelect,  // the whole row is selected; the row is the only cell
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
};

using TDBGridOptions = TSet<TDBGridOption>;

PM_ENUM_NAMES(TDBGridOption, {dgEditing, "dgEditing"}, {dgAlwaysShowEditor, "dgAlwaysShowEditor"},
              {dgTitles, "dgTitles"}, {dgIndicator, "dgIndicator"}, {dgColumnResize, "dgColumnResize"},
              {dgColLines, "dgColLines"}, {dgRowLines, "dgRowLines"}, {dgTabs, "dgTabs"}, {dgRowSelect, "dgRowSelect"},
              {dgAlwaysShowSelection, "dgAlwaysShowSelection"}, {dgConfirmDelete, "dgConfirmDelete"},
              {dgCancelOnExit, "dgCancelOnExit"}, {dgMultiSelect, "dgMultiSelect"});
