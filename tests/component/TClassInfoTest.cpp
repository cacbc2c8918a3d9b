/*
 * Tests how properties are set by name and how components own each other. A small widget registers
 * two setters in its class info; the first test looks them up and calls them with hand-built
 * layout values, and a context that throws turns each refusal into an exception to expect. The
 * second test works on plain owner and child pointers.
 */
#include "component/TClassInfoBuilder.h"

#include <gtest/gtest.h>

#include "component/TComponent.h"
#include "core/Exceptions.h"

namespace {

enum TShade { shLight, shDark };
}
PM_ENUM_NAMES(TShade, {shLight, "shLight"}, {shDark, "shDark"});

namespace {

class TFailingContext : public TLayoutContext {
public:
    std::any BindHandler(std::string_view) override { return {}; }
    void ResolveReference(std::string_view, std::function<void(TComponent&)>) override {}
    // Must throw rather than return: the function is marked noreturn, so coming back from it would
    // be undefined behavior.
    [[noreturn]] void Fail(const std::string& message) override { throw ELayoutError("test", 1, message); }
};

class TWidget : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    using TComponent::TComponent;
    void SetWidth(int w) { width = w; }
    void SetShade(TShade s) { shade = s; }
    int width = 0;
    TShade shade = shLight;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const TClassInfo& TWidget::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TWidget>("TWidget", &TComponent::StaticClassInfo())
                                       .Creatable()
                                       .Property("Width", &TWidget::SetWidth)
                                       .Property("Shade", &TWidget::SetShade)
                                       .Build();
    return info;
}

TLayoutValue Value(TLayoutValue::TKind kind, std::int64_t i, std::string text = {}) {
    TLayoutValue v;
    v.Kind = kind;
    v.Integer = i;
    v.Text = std::move(text);
    return v;
}

}  // namespace

TEST(TClassInfo, SetsConvertedPropertiesAndRefusesWrongKinds) {
    TFailingContext ctx;
    TWidget w(nullptr);
    const TClassInfo& info = w.ClassInfo();
    (*info.FindProperty("Width"))(w, Value(TLayoutValue::TKind::Integer, 42), ctx);
    (*info.FindProperty("Shade"))(w, Value(TLayoutValue::TKind::Identifier, 0, "shDark"), ctx);
    EXPECT_EQ(w.width, 42);
    EXPECT_EQ(w.shade, shDark);
    EXPECT_THROW((*info.FindProperty("Width"))(w, Value(TLayoutValue::TKind::String, 0, "x"), ctx), ELayoutError);
    EXPECT_THROW((*info.FindProperty("Shade"))(w, Value(TLayoutValue::TKind::Identifier, 0, "shBlue"), ctx),
                 ELayoutError);
    // 1 << 40 does not fit a 32-bit int; cut down to one it would become 0, so a refusal is
    // expected instead.
    EXPECT_THROW((*info.FindProperty("Width"))(w, Value(TLayoutValue::TKind::Integer, 1ll << 40), ctx), ELayoutError);
    EXPECT_EQ(info.FindProperty("Height"), nullptr);
}

TEST(TComponent, OwnerDestroysOwnedComponentsAndNamesAreUnique) {
    auto* owner = new TComponent(nullptr);
    auto* a = new TWidget(owner);
    a->SetName("a");
    auto* b = new TWidget(owner);
    EXPECT_THROW(b->SetName("a"), Exception);
    EXPECT_EQ(owner->FindComponent("a"), a);
    EXPECT_EQ(owner->ComponentCount(), 2);
    // Deleting a child takes it off its owner's list, 2 to 1, so the owner does not delete it
    // again below.
    delete b;
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;  // destroys a; ASan reports a leak otherwise
}
