/*
 * A layout-creatable caption that starts at 65x13 and takes its parent's colour. Registration runs
 * at program start and builds the class information on that first call.
 */
#include "TLabel.h"

#include "LayoutProperties.h"
#include "component/TClassInfoBuilder.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 13);
    SetParentColor(true);
}

const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TLabel> b("TLabel", &TGraphicControl::StaticClassInfo());
        b.Creatable();
        AddCaptionProperty(b);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TLabel::StaticClassInfo());
