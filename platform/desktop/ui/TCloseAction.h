#pragma once
// What closing a form does; OnClose may change it.
#include "component/TEnumNames.h"

enum TCloseAction {
    caNone,      // the form stays open
    caHide,      // hidden, kept alive (the default)
    caFree,      // hidden, then destroyed once no handler of it runs
    caMinimize,  // a non-modal form stays open; a modal one ends its showing like caHide
};

PM_ENUM_NAMES(TCloseAction, {caNone, "caNone"}, {caHide, "caHide"}, {caFree, "caFree"}, {caMinimize, "caMinimize"});
