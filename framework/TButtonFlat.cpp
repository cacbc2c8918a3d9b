/*
 * Makes a speed button flat from construction and registers the class, with its settings and a
 * Glyph property given as text lines, under the name TButtonFlat.
 */
#include "TButtonFlat.h"

#include "GlyphLayout.h"
#include "component/TClassInfoBuilder.h"

TButtonFlat::TButtonFlat(TComponent* owner) : TSpeedButton(owner) { SetFlat(true); }

const TClassInfo& TButtonFlat::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TButtonFlat> b("TButtonFlat", &TSpeedButton::StaticClassInfo());
        b.Creatable();
        b.Custom("Glyph", GlyphProperty());
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TButtonFlat::StaticClassInfo());
