/*
 * Holds the application-wide cursor and the screen size in one static object, reached through
 * Screen.
 */
#include "TScreen.h"

#include "TApplication.h"
#include "component/TClassInfoBuilder.h"

namespace {
TScreen screenInstance;
}  // namespace

TScreen* Screen = &screenInstance;

TScreen::TScreen() : TComponent(nullptr) { SetName("Screen"); }

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    // The cursor is already stored, so it is kept even when there is no backend to tell.
    if (TUserInterfaceBackend* backend = Application->BackendOrNull()) backend->CursorChanged(cursor);
}

void TScreen::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

const TClassInfo& TScreen::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TScreen>("TScreen", &TComponent::StaticClassInfo()).Build();
    return info;
}
