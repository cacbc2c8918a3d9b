#pragma once
// The worked example of docs/datapacket.md: CD (string, Size 2) and VR
// (float); rows ("01", 1.5) and ("é", null). Its bytes are documented there.
#include "core/TDataPacket.h"

TDataPacket DocumentedExamplePacket();
// The same rows in version 2, a group per row, as the document draws it.
TDataPacket DocumentedGroupedExamplePacket();
