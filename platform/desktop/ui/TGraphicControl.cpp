/*
 * Gives drawn-only controls their class information; it is neither marked Creatable nor registered
 * here, unlike that of TLabel.
 */
#include "TGraphicControl.h"

#include "component/TClassInfoBuilder.h"

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo()).Build();
    return info;
}
