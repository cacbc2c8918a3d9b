/*
 * Registers layout properties for control classes through their class information builder. A font
 * property is reached in two steps when a layout is read: the control's accessor gives the font,
 * then the font's setter takes the converted value.
 */
#pragma once
// Layout properties that several control classes share.
#include <string>
#include <type_traits>

#include "TControl.h"
#include "TFont.h"
#include "component/TClassInfoBuilder.h"

// The cast to C is unchecked, so the property must be applied to components of class C. V is the
// setter's parameter type; stripping const and reference lets a setter taking const std::string&
// use the conversion for std::string.
template <class C, class V>
void AddFontProperty(TClassInfoBuilder<C>& builder, std::string name, TFont& (C::*font)(), void (TFont::*setter)(V)) {
    builder.Custom(std::move(name), [font, setter](TComponent& c, const TLayoutValue& v, TLayoutContext& ctx) {
        ((static_cast<C&>(c).*font)().*setter)(TLayoutConvert<std::remove_cvref_t<V>>::From(v, ctx));
    });
}

template <class C>
void AddFontProperties(TClassInfoBuilder<C>& builder, const std::string& prefix, TFont& (C::*font)()) {
    // The prefix names the font within the control: "Font" gives "Font.Name", and a class with a
    // second font can register it under another prefix.
    AddFontProperty(builder, prefix + ".Name", font, &TFont::SetName);
    AddFontProperty(builder, prefix + ".Height", font, &TFont::SetHeight);
    AddFontProperty(builder, prefix + ".Size", font, &TFont::SetSize);
    AddFontProperty(builder, prefix + ".Style", font, &TFont::SetStyle);
    AddFontProperty(builder, prefix + ".Color", font, &TFont::SetColor);
}

// Caption, for the classes that show theirs.
template <class C>
void AddCaptionProperty(TClassInfoBuilder<C>& builder) {
    // The cast picks the SetCaption that takes a std::string and makes the inherited member a
    // member of C, which must derive from TControl.
    builder.Property("Caption", static_cast<void (C::*)(std::string)>(&TControl::SetCaption));
}
