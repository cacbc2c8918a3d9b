#pragma once
// What changed in a dataset, as its data sources report it to the controls
// that show it.
enum class TDataChange {
    Contents,  // rows loaded, emptied or closed
    Row,       // the current row moved
    Fields,    // a field's display settings or the list of fields changed
};
