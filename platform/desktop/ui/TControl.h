#pragma once
// The base of every visual component: parent, visibility, enabled state,
// position and size, alignment, colour, font and hint.
//
// Positions are pixels at 96 dpi relative to the parent's client origin
// (TWinControl::FrameWidth). The platform is the model: a renderer mirrors
// it and learns of changes through TUserInterfaceBackend::ControlChanged.
#include <string>

#include "TAlign.h"
#include "TColor.h"
#include "TControlChange.h"
#include "TFont.h"
#include "TRect.h"
#include "component/TComponent.h"

class TForm;
class TWinControl;

class TControl : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Moves the control into parent's children (nullptr: out of any parent).
    void SetParent(TWinControl* parent);
    // The layout nests a control in the control that encloses it in the text.
    void SetParentComponent(TComponent* parent) override;
    // The form this control lies on (itself for a form), or nullptr.
    TForm* ParentForm() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Visible, and so is every parent up to and including the form.
    bool Showing() const;
    // Visible and enabled, and so is every parent (the form itself need only
    // be enabled): the user could reach it if its form were shown.
    bool Usable() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // With ParentColor the control shows its parent's colour; setting a
    // colour turns ParentColor off.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);

    // With ParentFont the font follows the parent's; changing any attribute
    // of Font() turns ParentFont off.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint);
    // With ParentShowHint the parent's ShowHint decides; setting ShowHint
    // turns ParentShowHint off.
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint);

    // What a click of the user does to this control once the form has moved
    // the focus (when it takes focus): a button runs OnClick.
    virtual void UserClick() {}

protected:
    // Tells the parent (which realigns its children when needed) and the backend.
    void Changed(TControlChange what);
    // Tells the backend only.
    void Notify(TControlChange what);
    // The parent's font, colour or hint setting changed.
    virtual void ParentPropertiesChanged();
    // The size changed: a container places its aligned children again.
    virtual void Resized() {}
    // The font changed (set, or followed from the parent).
    virtual void FontChanged() {}
    void SetDefaultColor(TColor color) { color_ = color; }

private:
    friend class TWinControl;
    void FollowParentFont();

    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    bool followingParentFont_ = false;
    std::string caption_;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
};
