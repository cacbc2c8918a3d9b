#include "GridData.h"

// Until the data engineer's TDataSource lands in main the grid reads no data.
namespace GridData {

int RowCount(TDataSource*) { return 0; }
int CurrentRow(TDataSource*) { return -1; }
void MoveTo(TDataSource*, int) {}
TField* FindField(TDataSource*, const std::string&) { return nullptr; }
std::string DisplayLabel(TField&) { return {}; }
int DisplayWidth(TField&) { return 0; }
std::string DisplayText(TField&, int) { return {}; }

}  // namespace GridData
