/*
 * Makes TCustomPanel available to layouts under the name TPanel, adding no properties or events of
 * its own.
 */
#include "TPanel.h"

#include "component/TClassInfoBuilder.h"

TPanel::TPanel(TComponent* owner) : TCustomPanel(owner) {}

const TClassInfo& TPanel::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TPanel>("TPanel", &TCustomPanel::StaticClassInfo()).Creatable().Build();
    return info;
}

static TClassRegistration registration(TPanel::StaticClassInfo());
