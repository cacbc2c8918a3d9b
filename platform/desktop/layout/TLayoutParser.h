#pragma once
// Reads a layout text into the tree of its objects. Any malformed text raises
// ELayoutError naming the layout and the line.
#include <string>
#include <string_view>

#include "layout/TLayoutNode.h"
#include "layout/TLayoutTokenizer.h"

class TLayoutParser {
public:
    TLayoutParser(std::string layoutName, std::string_view text);

    // The root object; the text must hold exactly one.
    TLayoutNode Parse();

private:
    TLayoutNode ParseNode(int depth);
    TLayoutProperty ParseProperty(int depth);
    TLayoutValue ParseValue(const std::string& property, int depth);
    void ParseText(TLayoutValue& value);
    void ParseSet(TLayoutValue& value);
    void ParseStringList(TLayoutValue& value);
    void ParseCollection(TLayoutValue& value, int depth);
    std::string ExpectPlainName(const char* what);
    void ExpectSymbol(char symbol, const std::string& context);
    void CheckDepth(int depth, int line) const;

    TLayoutTokenizer tokens_;
};
