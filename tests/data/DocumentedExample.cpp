/*
 * Writes the same two rows through either writer, so the plain and the grouped packet differ only
 * in layout.
 */
#include "DocumentedExample.h"

#include "data/TDataPacketWriter.h"

namespace {

TDataPacket WriteExample(TDataPacketWriter w) {
    w.AppendRow();
    w.SetString(0, "01");
    w.SetFloat(1, 1.5);
    w.AppendRow();
    // Column 1 is not set for this row, which leaves it null.
    w.SetString(0, "é");
    return w.Finish();
}

const std::vector<TPacketColumn> Columns = {{"CD", TFieldKind::String, 2, false}, {"VR", TFieldKind::Float}};

}  // namespace

TDataPacket DocumentedExamplePacket() { return WriteExample(TDataPacketWriter(Columns)); }

TDataPacket DocumentedGroupedExamplePacket() {
    return WriteExample(TDataPacketWriter(Columns, TTextCheck::Each, {1, {}}));
}
