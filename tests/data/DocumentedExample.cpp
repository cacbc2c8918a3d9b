/*
 * Builds a two-row packet with the writer, setting values by column index.
 */
#include "DocumentedExample.h"

#include "data/TDataPacketWriter.h"

TDataPacket DocumentedExamplePacket() {
    TDataPacketWriter w({{"CD", TFieldKind::String, 2, false}, {"VR", TFieldKind::Float}});
    w.AppendRow();
    w.SetString(0, "01");
    w.SetFloat(1, 1.5);
    w.AppendRow();
    // VR is not set in this row, which leaves it null.
    w.SetString(0, "é");
    return w.Finish();
}
