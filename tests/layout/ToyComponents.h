#pragma once
// Small component classes and two forms (a base and a derived one) on which
// the layout reader is exercised: controls that nest, a dataset whose fields
// nest in it, a link that refers to a dataset, a collection property.
#include <functional>
#include <string>
#include <vector>

#include "component/TClassInfoBuilder.h"
#include "component/TComponent.h"
#include "component/TEnumNames.h"
#include "component/TSet.h"

enum class TToyAlign { None, Top, Client };
PM_ENUM_NAMES(TToyAlign, {TToyAlign::None, "alNone"}, {TToyAlign::Top, "alTop"}, {TToyAlign::Client, "alClient"});

enum class TToyFontStyle { Bold, Italic };
PM_ENUM_NAMES(TToyFontStyle, {TToyFontStyle::Bold, "fsBold"}, {TToyFontStyle::Italic, "fsItalic"});

struct TToyColumn {
    std::string FieldName;
    int Width = 64;
};

using TToyNotify = std::function<void(TComponent* sender)>;
using TToyKeyEvent = std::function<void(TComponent* sender, int& key)>;

class TToyControl : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    void SetParentComponent(TComponent* parent) override;

    void SetLeft(int left) { Left = left; }
    // Refuses a negative width the way a real control refuses a bad value.
    void SetWidth(int width);
    void SetCaption(const std::string& caption) { Caption = caption; }
    void SetVisible(bool visible) { Visible = visible; }
    void SetAlign(TToyAlign align) { Align = align; }
    void SetRatio(double ratio) { Ratio = ratio; }
    void SetFontName(const std::string& name) { FontName = name; }
    void SetFontHeight(int height) { FontHeight = height; }
    void SetFontStyle(TSet<TToyFontStyle> style) { FontStyle = style; }
    void SetLines(const std::vector<std::string>& lines) { Lines = lines; }
    void SetBuddy(TToyControl* buddy) { Buddy = buddy; }

    TToyControl* Parent = nullptr;
    int Left = 0;
    int Width = 0;
    std::string Caption;
    bool Visible = true;
    TToyAlign Align = TToyAlign::None;
    double Ratio = 0;
    std::string FontName;
    int FontHeight = 0;
    TSet<TToyFontStyle> FontStyle;
    std::vector<std::string> Lines;
    std::vector<TToyColumn> Columns;
    TToyControl* Buddy = nullptr;
    TToyNotify OnClick;
    TToyKeyEvent OnKeyDown;
};

class TToyLabel : public TToyControl {
    PM_DECLARE_CLASSINFO
public:
    using TToyControl::TToyControl;
};

class TToyPanel : public TToyControl {
    PM_DECLARE_CLASSINFO
public:
    using TToyControl::TToyControl;
};

class TToyField;

class TToyDataSet : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    std::vector<TToyField*> Fields;
};

class TToyField : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    // A field outside a dataset is refused, as a real one would be.
    void SetParentComponent(TComponent* parent) override;
    void SetFieldName(const std::string& name) { FieldName = name; }
    void SetSize(int size) { Size = size; }

    TToyDataSet* DataSet = nullptr;
    std::string FieldName;
    int Size = 0;
};

class TToySource : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    void SetDataSet(TToyDataSet* dataSet) { DataSet = dataSet; }
    TToyDataSet* DataSet = nullptr;
};

// Registered but abstract: a layout may not create it.
class TToyAbstract : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
};

// The forms take an optional class information to stand in for their own,
// so a test can give the same class another layout text.
class TToyForm : public TToyControl {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return info_ ? *info_ : StaticClassInfo(); }

    explicit TToyForm(TComponent* owner, const TClassInfo* info = nullptr) : TToyControl(owner), info_(info) {}

    void FormCreate(TComponent* sender);
    void ButtonClick(TComponent* sender);
    void EditKeyDown(TComponent* sender, int& key);

    std::vector<std::string> Calls;
    TToyLabel* lblTitle = nullptr;
    TToyPanel* panBody = nullptr;
    TToyLabel* lblInside = nullptr;
    TToyDataSet* cdsData = nullptr;
    TToyField* cdsDataCODE = nullptr;
    TToySource* dtsData = nullptr;

protected:
    const TClassInfo* info_;
};

class TToyDerivedForm : public TToyForm {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return info_ ? *info_ : StaticClassInfo(); }

    using TToyForm::TToyForm;

    void ButtonClick(TComponent* sender);
    void FormShow(TComponent* sender);

    TToyPanel* panExtra = nullptr;
    TToyLabel* lblExtra = nullptr;
};
