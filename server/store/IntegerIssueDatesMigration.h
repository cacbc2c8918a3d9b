#pragma once
// The conversion step of the schema migration that makes notes' issue
// date-times integers (SqliteSchema.cpp): moves every row of
// received_notes_with_text_dates into the new received_notes, its date
// parsed as the store always read it (DateText.h) and kept as
// IssueDateColumn.h says, then drops the old table. A text that does not
// parse fails the step with EStoreError naming the file, the note and the
// text. A big store reports its progress on standard error.
namespace server {

class TStoreConnection;

void MoveNotesToIntegerIssueDates(TStoreConnection& db);

}  // namespace server
