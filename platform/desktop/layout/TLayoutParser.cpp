/*
 * Turns the tokens of a layout text into a tree of nodes by recursive descent with one token of
 * lookahead. Parse reads the root through ParseNode, which calls itself for nested objects and
 * ParseProperty for properties; ParseValue then picks the kind of value from its first token. The
 * methods share the tokenizer's position, so each must consume exactly its own tokens, a closing
 * one included. A fault goes to the tokenizer's Fail, which throws, so no partial tree is
 * returned.
 */
#include "layout/TLayoutParser.h"

#include <array>

namespace {

// Deeper nesting than any real form has; it keeps a runaway text from
// exhausting the stack.
constexpr int kMaxDepth = 100;

constexpr std::array<std::string_view, 4> kKeywords = {"object", "inherited", "end", "item"};

// Looks at the whole token text, so a dotted name such as item.x is no keyword. The parser refuses
// the four words as component, class and property names and as values.
bool IsKeyword(const TLayoutToken& token) {
    if (token.Kind != TLayoutToken::TKind::Name) return false;
    for (std::string_view keyword : kKeywords)
        if (token.Text == keyword) return true;
    return false;
}

bool StartsNode(const TLayoutToken& token) { return token.IsName("object") || token.IsName("inherited"); }

}  // namespace

TLayoutParser::TLayoutParser(std::string layoutName, std::string_view text) : tokens_(std::move(layoutName), text) {}

TLayoutNode TLayoutParser::Parse() {
    TLayoutNode root = ParseNode(0);
    // ParseNode stops right after the root's end, so a second object or stray text is caught only
    // here.
    const TLayoutToken& rest = tokens_.Peek();
    if (rest.Kind != TLayoutToken::TKind::EndOfText)
        tokens_.Fail(rest.Line, "expected the end of the text after the root object, found " + rest.Describe());
    return root;
}

// The root is at depth 0, so depth 100 still passes and 101 fails. Objects and collections share
// the count.
void TLayoutParser::CheckDepth(int depth, int line) const {
    if (depth > kMaxDepth) tokens_.Fail(line, "nesting is deeper than " + std::to_string(kMaxDepth) + " levels");
}

TLayoutNode TLayoutParser::ParseNode(int depth) {
    TLayoutToken keyword = tokens_.Next();
    if (!StartsNode(keyword)) tokens_.Fail(keyword.Line, "expected object or inherited, found " + keyword.Describe());
    CheckDepth(depth, keyword.Line);
    TLayoutNode node;
    node.Kind = keyword.Text == "object" ? TLayoutNode::TKind::Object : TLayoutNode::TKind::Inherited;
    node.Line = keyword.Line;
    node.Name = ExpectPlainName("a component name");
    ExpectSymbol(':', "after the component name " + node.Name);
    node.ClassName = ExpectPlainName("a class name");

    while (true) {
        const TLayoutToken& next = tokens_.Peek();
        if (next.IsName("end")) {
            tokens_.Next();
            return node;
        }
        if (StartsNode(next)) {
            node.Children.push_back(ParseNode(depth + 1));
        } else if (next.Kind == TLayoutToken::TKind::Name && !IsKeyword(next)) {
            // Properties and children go into separate lists, so an order mixed in the text would
            // be lost.
            if (!node.Children.empty())
                tokens_.Fail(next.Line, "property " + next.Text + " of " + node.Name +
                                            " comes after a nested object; properties come first");
            node.Properties.push_back(ParseProperty(depth));
        } else if (next.Kind == TLayoutToken::TKind::EndOfText) {
            // The error sits at the end of the text, so the message also gives the line where the
            // object began.
            tokens_.Fail(next.Line, "object " + node.Name + " (line " + std::to_string(node.Line) + ") has no end");
        } else {
            tokens_.Fail(next.Line, "expected a property, object, inherited or end in " + node.Name + ", found " +
                                        next.Describe());
        }
    }
}

// The tokenizer makes a dotted name a single token. Property names and identifier values may keep
// their dots, but names read here may not.
std::string TLayoutParser::ExpectPlainName(const char* what) {
    TLayoutToken token = tokens_.Next();
    if (token.Kind != TLayoutToken::TKind::Name || IsKeyword(token))
        tokens_.Fail(token.Line, std::string("expected ") + what + ", found " + token.Describe());
    if (token.Text.find('.') != std::string::npos)
        tokens_.Fail(token.Line, std::string(what) + " may not contain a dot: " + token.Text);
    return token.Text;
}

void TLayoutParser::ExpectSymbol(char symbol, const std::string& context) {
    TLayoutToken token = tokens_.Next();
    if (!token.IsSymbol(symbol))
        tokens_.Fail(token.Line, std::string("expected '") + symbol + "' " + context + ", found " + token.Describe());
}

// Both callers have peeked a name that is no keyword, so the first token is taken unchecked.
TLayoutProperty TLayoutParser::ParseProperty(int depth) {
    TLayoutToken name = tokens_.Next();
    TLayoutProperty property;
    property.Name = name.Text;
    property.Line = name.Line;
    ExpectSymbol('=', "after " + name.Text);
    property.Value = ParseValue(name.Text, depth);
    return property;
}

TLayoutValue TLayoutParser::ParseValue(const std::string& property, int depth) {
    TLayoutValue value;
    const TLayoutToken& token = tokens_.Peek();
    // Taken before the value is consumed, so a value over several lines carries the line it starts
    // on.
    value.Line = token.Line;
    using K = TLayoutToken::TKind;
    if (token.Kind == K::Integer) {
        value.Kind = TLayoutValue::TKind::Integer;
        value.Integer = tokens_.Next().Integer;
    } else if (token.Kind == K::Float) {
        value.Kind = TLayoutValue::TKind::Float;
        value.Float = tokens_.Next().Float;
    } else if (token.Kind == K::String) {
        ParseText(value);
    } else if (token.Kind == K::Name && !IsKeyword(token)) {
        value.Kind = TLayoutValue::TKind::Identifier;
        value.Text = tokens_.Next().Text;
    } else if (token.IsSymbol('[')) {
        ParseSet(value);
    } else if (token.IsSymbol('(')) {
        ParseStringList(value);
    } else if (token.IsSymbol('<')) {
        // Counts as one level more: a collection directly in the root is at depth 1, and one
        // inside an item of it at depth 2.
        ParseCollection(value, depth + 1);
    } else {
        tokens_.Fail(token.Line, "expected a value for " + property + ", found " + token.Describe());
    }
    return value;
}

// 'a' + 'b': a long text split over several pieces, maybe over several lines.
void TLayoutParser::ParseText(TLayoutValue& value) {
    // The caller has seen the first string, so only the pieces after a '+' need a check.
    value.Kind = TLayoutValue::TKind::String;
    value.Text = tokens_.Next().Text;
    while (tokens_.Peek().IsSymbol('+')) {
        tokens_.Next();
        TLayoutToken piece = tokens_.Next();
        if (piece.Kind != TLayoutToken::TKind::String)
            tokens_.Fail(piece.Line, "expected a quoted text after '+', found " + piece.Describe());
        value.Text += piece.Text;
    }
}

void TLayoutParser::ParseSet(TLayoutValue& value) {
    value.Kind = TLayoutValue::TKind::Set;
    tokens_.Next();  // [
    // The empty set needs its own case because the loop below asks for a name first; for the same
    // reason [a,] fails at the bracket.
    if (tokens_.Peek().IsSymbol(']')) {
        tokens_.Next();
        return;
    }
    while (true) {
        value.Items.push_back(ExpectPlainName("a set member"));
        TLayoutToken separator = tokens_.Next();
        if (separator.IsSymbol(']')) return;
        if (!separator.IsSymbol(','))
            tokens_.Fail(separator.Line, "expected ',' or ']' in a set, found " + separator.Describe());
    }
}

void TLayoutParser::ParseStringList(TLayoutValue& value) {
    value.Kind = TLayoutValue::TKind::StringList;
    tokens_.Next();  // (
    while (true) {
        const TLayoutToken& next = tokens_.Peek();
        if (next.IsSymbol(')')) {
            tokens_.Next();
            return;
        }
        // Items follow each other without commas: ('a' 'b' + 'c') gives the two items a and bc.
        if (next.Kind != TLayoutToken::TKind::String)
            tokens_.Fail(next.Line, "expected a quoted text or ')' in a list, found " + next.Describe());
        TLayoutValue item;
        ParseText(item);
        value.Items.push_back(std::move(item.Text));
    }
}

void TLayoutParser::ParseCollection(TLayoutValue& value, int depth) {
    value.Kind = TLayoutValue::TKind::Collection;
    CheckDepth(depth, tokens_.Next().Line);  // <
    while (true) {
        TLayoutToken next = tokens_.Next();
        if (next.IsSymbol('>')) return;
        if (!next.IsName("item"))
            tokens_.Fail(next.Line, "expected item or '>' in a collection, found " + next.Describe());
        // The reference stays valid while the item is read, since Entries grows again only after
        // its end; nested collections fill the values of their own properties.
        std::vector<TLayoutProperty>& entry = value.Entries.emplace_back();
        while (!tokens_.Peek().IsName("end")) {
            const TLayoutToken& token = tokens_.Peek();
            // The end of the text is no name either, so an item without end fails here instead of
            // looping.
            if (token.Kind != TLayoutToken::TKind::Name || IsKeyword(token))
                tokens_.Fail(token.Line, "expected a property or end in a collection item (line " +
                                             std::to_string(next.Line) + "), found " + token.Describe());
            entry.push_back(ParseProperty(depth));
        }
        tokens_.Next();  // end
    }
}
