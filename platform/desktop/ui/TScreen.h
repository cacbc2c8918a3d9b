#pragma once
// The screen object: the application-wide mouse cursor. One global
// instance, Screen.
#include "TCursor.h"
#include "component/TComponent.h"

class TScreen : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    TScreen();

    TCursor Cursor() const { return cursor_; }
    // Tells the backend when the cursor changes.
    void SetCursor(TCursor cursor);

    // The screen size that centring positions use.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);

private:
    TCursor cursor_ = crDefault;
    int width_ = 1920;
    int height_ = 1080;
};

extern TScreen* Screen;
