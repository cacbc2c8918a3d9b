#pragma once
// The platform's screen cursor as Qt's override cursor: one shape over every
// window of the application while the platform asks for one (crHourGlass
// during a blocking call), the widgets' own shapes again at crDefault.
#include "ui/TCursor.h"

class TQtCursor {
public:
    TQtCursor() = default;
    // Gives the widgets their own shapes back.
    ~TQtCursor();
    TQtCursor(const TQtCursor&) = delete;
    TQtCursor& operator=(const TQtCursor&) = delete;

    void Show(TCursor cursor);

private:
    bool overridden_ = false;
};
