/*
 * Feeds layout texts to the parser and checks the tree of nodes, properties and values it returns,
 * or the ELayoutError it throws. One large text covers the value kinds and the line numbers kept
 * with nodes and properties. A table of broken texts then pins the line and wording of each fault,
 * and a last test checks that deep nesting is refused. No component classes are involved: names
 * such as TA need not exist.
 */
#include "layout/TLayoutParser.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace {

using K = TLayoutValue::TKind;

// The fixed name "probe.layout" is what the malformed cases expect back from the error.
TLayoutNode Parse(std::string_view text) { return TLayoutParser("probe.layout", text).Parse(); }

// Returns a reference into node, so the node must outlive it. With duplicate names the first wins,
// and a missing one throws, which fails the test instead of yielding an empty value.
const TLayoutValue& ValueOf(const TLayoutNode& node, std::string_view name) {
    for (const TLayoutProperty& p : node.Properties)
        if (p.Name == name) return p.Value;
    throw std::runtime_error("no property " + std::string(name));
}

}  // namespace

TEST(TLayoutParser, ReadsEveryKindOfValueWithItsLine) {
    const TLayoutNode root = Parse(
        "\xEF\xBB\xBF// a comment before the root\n"
        "inherited frmPendencia: TfrmPendencia\n"
        "  Caption = 'Pend\xC3\xAAncias' // comment after a value\n"
        "  Font.Height = -11\n"
        "  Ratio = -1.5e2\n"
        "  Hint = 'It''s ' +\n"
        "    'split'\n"
        "  Align = alClient\n"
        "  Options = [dgTitles, dgTabs]\n"
        "  Anchors = []\n"
        "  Messages = (\n"
        "    'SITU_0|Ci\xC3\xAAncia'\n"
        "    'a' + 'b')\n"
        "  Columns = <\n"
        "    item\n"
        "      FieldName = 'NRACESSONFE'\n"
        "      Width = 310\n"
        "    end\n"
        "    item\n"
        "    end>\n"
        "  Empty = <>\n"
        "  object panFundo: TPanel\n"
        "    inherited lblX: TLabel end\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(root.Kind, TLayoutNode::TKind::Inherited);
    EXPECT_EQ(root.Name, "frmPendencia");
    EXPECT_EQ(root.ClassName, "TfrmPendencia");
    EXPECT_EQ(root.Line, 2);
    ASSERT_EQ(root.Properties.size(), 10u);
    EXPECT_EQ(root.Properties[0].Line, 3);
    // A dotted name stays one flat property name and does not become a nested object.
    EXPECT_EQ(root.Properties[1].Name, "Font.Height");

    EXPECT_EQ(ValueOf(root, "Caption").Text, "Pend\xC3\xAAncias");
    EXPECT_EQ(ValueOf(root, "Font.Height").Kind, K::Integer);
    EXPECT_EQ(ValueOf(root, "Font.Height").Integer, -11);
    EXPECT_EQ(ValueOf(root, "Ratio").Kind, K::Float);
    // Sign, fraction and exponent combine: -1.5 times 10 to the power 2 is -150.
    EXPECT_DOUBLE_EQ(ValueOf(root, "Ratio").Float, -150.0);
    // A doubled quote stands for one quote, and '+' joins pieces even across a line break: "It's "
    // and "split" give "It's split".
    EXPECT_EQ(ValueOf(root, "Hint").Text, "It's split");
    EXPECT_EQ(ValueOf(root, "Align").Kind, K::Identifier);
    EXPECT_EQ(ValueOf(root, "Align").Text, "alClient");
    EXPECT_EQ(ValueOf(root, "Options").Items, (std::vector<std::string>{"dgTitles", "dgTabs"}));
    EXPECT_EQ(ValueOf(root, "Anchors").Kind, K::Set);
    EXPECT_TRUE(ValueOf(root, "Anchors").Items.empty());
    // Texts in a list need no separator, while '+' joins two into one item. Three quoted texts
    // therefore give two items, the second being "ab".
    EXPECT_EQ(ValueOf(root, "Messages").Items, (std::vector<std::string>{"SITU_0|Ci\xC3\xAAncia", "ab"}));

    const TLayoutValue& columns = ValueOf(root, "Columns");
    ASSERT_EQ(columns.Entries.size(), 2u);
    ASSERT_EQ(columns.Entries[0].size(), 2u);
    EXPECT_EQ(columns.Entries[0][1].Name, "Width");
    EXPECT_EQ(columns.Entries[0][1].Value.Integer, 310);
    // Counted from the start of the whole text, not from the collection or its item.
    EXPECT_EQ(columns.Entries[0][1].Line, 17);
    // An item with nothing between item and end still counts as an entry, unlike the empty
    // collection below, which has none.
    EXPECT_TRUE(columns.Entries[1].empty());
    EXPECT_EQ(ValueOf(root, "Empty").Kind, K::Collection);
    EXPECT_TRUE(ValueOf(root, "Empty").Entries.empty());

    ASSERT_EQ(root.Children.size(), 1u);
    const TLayoutNode& panel = root.Children[0];
    EXPECT_EQ(panel.Kind, TLayoutNode::TKind::Object);
    EXPECT_EQ(panel.Line, 22);
    ASSERT_EQ(panel.Children.size(), 1u);
    EXPECT_EQ(panel.Children[0].Kind, TLayoutNode::TKind::Inherited);
    // This component opens and closes on a single line, so line breaks do not matter between its
    // class name and its end.
    EXPECT_EQ(panel.Children[0].Line, 23);
}

TEST(TLayoutParser, ReadsWindowsLineEndings) {
    const TLayoutNode root = Parse("object a: TA\r\n  Left = 4\r\n  Top = 5\r\nend\r\n");
    ASSERT_EQ(root.Properties.size(), 2u);
    EXPECT_EQ(root.Properties[1].Line, 3);
}

// One broken text with the line, counted from 1, and a fragment that the error's message must
// contain.
struct TMalformed {
    const char* Text;
    int Line;
    const char* Message;
};

TEST(TLayoutParser, MalformedTextNamesLayoutLineAndWhat) {
    const TMalformed cases[] = {
        {"", 1, "expected object or inherited, found the end of the text"},
        {"// only a comment\n", 2, "expected object or inherited"},
        {"end", 1, "expected object or inherited, found 'end'"},
        {"object a TA\nend", 1, "expected ':' after the component name a, found 'TA'"},
        {"object : TA\nend", 1, "expected a component name, found ':'"},
        {"object a.b: TA\nend", 1, "a component name may not contain a dot: a.b"},
        {"object a: end", 1, "expected a class name, found 'end'"},
        {"object a: TA\n  Left = 4\n", 3, "object a (line 1) has no end"},
        {"object a: TA\nend\nobject b: TB\nend", 3, "after the root object, found 'object'"},
        {"object a: TA\n  Left 4\nend", 2, "expected '=' after Left, found integer 4"},
        {"object a: TA\n  Left =\nend", 3, "expected a value for Left, found 'end'"},
        {"object a: TA\n  = 4\nend", 2, "expected a property, object, inherited or end in a, found '='"},
        {"object a: TA\n  object b: TB\n  end\n  Left = 1\nend", 4, "property Left of a comes after a nested object"},
        {"object a: TA\n  Caption = 'open\nend", 2, "quoted text is not closed on its line"},
        {"object a: TA\n  Caption = 'a' + 5\nend", 2, "expected a quoted text after '+', found integer 5"},
        {"object a: TA\n  Caption = '\xC3('\nend", 2, "quoted text is not valid UTF-8"},
        {"object a: TA\n  Left = 99999999999999999999\nend", 2, "number 99999999999999999999 is out of range"},
        {"object a: TA\n  Ratio = 1e999\nend", 2, "number 1e999 is out of range"},
        {"object a: TA\n  Ratio = 1.\nend", 2, "number 1. needs digits after the point"},
        {"object a: TA\n  Ratio = 1e+\nend", 2, "needs digits in its exponent"},
        {"object a: TA\n  Left = 12px\nend", 2, "number 12 runs into the letter 'p'"},
        {"object a: TA\n  Left = @\nend", 2, "unexpected character '@'"},
        {"object a: TA\n  Left = \xC3\xA7\nend", 2, "unexpected character '\xC3\xA7'"},
        {"object a: TA\n  Left = \x01\nend", 2, "unexpected byte 0x01"},
        {"object a: TA\n  S = [x,]\nend", 2, "expected a set member, found ']'"},
        {"object a: TA\n  S = [x y]\nend", 2, "expected ',' or ']' in a set, found 'y'"},
        {"object a: TA\n  S = [x\nend", 3, "expected ',' or ']' in a set, found 'end'"},
        {"object a: TA\n  L = ('x' y)\nend", 2, "expected a quoted text or ')' in a list, found 'y'"},
        {"object a: TA\n  L = ('x'\nend", 3, "expected a quoted text or ')' in a list, found 'end'"},
        {"object a: TA\n  C = < Width = 3 >\nend", 2, "expected item or '>' in a collection, found 'Width'"},
        {"object a: TA\n  C = <\n    item\n      object b: TB end\n    end>\nend", 4,
         "expected a property or end in a collection item (line 3), found 'object'"},
        {"object a: TA\n  C = < item Width = 1 end\nend", 3, "expected item or '>' in a collection, found 'end'"},
    };
    for (const TMalformed& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            Parse(c.Text);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutError& e) {
            EXPECT_EQ(e.Layout(), "probe.layout");
            EXPECT_EQ(e.Line(), c.Line);
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
}

TEST(TLayoutParser, RefusesRunawayNestingInsteadOfExhaustingTheStack) {
    // Neither text is ever closed, so the depth limit has to strike on the way down, before the
    // parser reaches the end of the text. Objects and collections are tried separately because
    // each can nest by itself.
    std::string objects, collections = "object a: TA\n  C = ";
    for (int i = 0; i < 5000; ++i) objects += "object a: TA\n";
    for (int i = 0; i < 5000; ++i) collections += "< item C = ";
    for (const std::string& text : {objects, collections}) {
        try {
            Parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutError& e) {
            EXPECT_NE(e.Message().find("nesting is deeper than 100 levels"), std::string::npos) << e.Message();
        }
    }
}
