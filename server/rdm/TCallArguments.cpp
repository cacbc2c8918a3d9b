/*
 * Checks a call's arguments in the constructor, so that an object that exists holds only arguments
 * that fit the declaration and the readers need no checks of their own. Every check throws at the
 * first fault it meets, so a call with several faults is refused for the earliest. Take compares
 * kinds for single values, lists and texts alike, and CheckTextValue holds the rules shared by a
 * text argument and an item of a list.
 */
#include "TCallArguments.h"

#include "contract/ServerMessages.h"
#include "core/Utf8.h"
#include "store/FieldRules.h"

namespace server {

namespace {

// Chooses the catalogue text that names an argument to the user; only messages depend on it, not
// the checks.
TServerText NameOf(protocol::TArgumentMeaning meaning) {
    switch (meaning) {
        case protocol::TArgumentMeaning::Operator: return TServerText::ArgumentOperator;
        case protocol::TArgumentMeaning::CompanyCode: return TServerText::ArgumentCompanyCode;
        case protocol::TArgumentMeaning::Ie: return TServerText::ArgumentIe;
        case protocol::TArgumentMeaning::ClosingDate: return TServerText::ArgumentClosingDate;
        case protocol::TArgumentMeaning::AccessKeys: return TServerText::ArgumentAccessKeys;
        case protocol::TArgumentMeaning::EventCode: return TServerText::ArgumentEventCode;
        case protocol::TArgumentMeaning::Justification: return TServerText::ArgumentJustification;
    }
    return TServerText::ArgumentOperator;
}

// Take compares the kind given here exactly and converts nothing, so a declared Integer that
// arrives as text is refused.
Variant::TKind VariantKind(protocol::TArgumentKind kind) {
    switch (kind) {
        case protocol::TArgumentKind::Text: return Variant::TKind::Text;
        case protocol::TArgumentKind::DateTime: return Variant::TKind::DateTime;
        case protocol::TArgumentKind::TextList: return Variant::TKind::Array;
        case protocol::TArgumentKind::Integer: return Variant::TKind::Integer;
    }
    return Variant::TKind::Null;
}

}  // namespace

// Both parameters are kept by reference, so the method's declaration and the argument vector must
// outlive this object.
TCallArguments::TCallArguments(const protocol::TMethodSpec& method, const std::vector<Variant>& args)
    : method_(method), args_(args) {
    // Must come first: the loop runs over the arguments that came and looks each up in the
    // declaration, which is sound only when both have the same length.
    CheckCount();
    for (std::size_t position = 1; position <= args.size(); ++position) {
        const protocol::TArgumentKind kind = method_.Arguments.At(position).Kind;
        if (kind == protocol::TArgumentKind::Text)
            CheckText(position);
        else if (kind == protocol::TArgumentKind::TextList)
            CheckTextList(position);
        else
            Take(position, VariantKind(kind));
    }
}

void TCallArguments::CheckCount() const {
    if (args_.size() == method_.Arguments.size()) return;
    std::string list;
    // Joins the declared names with commas for the message. A method that takes no arguments
    // leaves the list empty, and then the parentheses are dropped too.
    for (std::size_t position = 1; position <= method_.Arguments.size(); ++position)
        list += (list.empty() ? "" : ", ") + std::string(Name(position));
    throw Refusal<TServerText::ArgumentCount>(Method(), std::to_string(method_.Arguments.size()),
                                              list.empty() ? "" : " (" + list + ")", std::to_string(args_.size()));
}

// Take runs before AsString, so the value is known to be a text when it is read.
void TCallArguments::CheckText(std::size_t position) const {
    CheckTextValue(position, Take(position, Variant::TKind::Text).AsString(), std::string(Name(position)));
}

void TCallArguments::CheckTextList(std::size_t position) const {
    const std::vector<Variant>& items = Take(position, Variant::TKind::Array).AsArray();
    const protocol::TArgumentSpec& declared = method_.Arguments.At(position);
    // Both bounds are inclusive: with MinItems 1 and MaxItems 50, lists of 1 and of 50 pass, while
    // 0 and 51 are refused.
    if (items.size() < declared.MinItems || items.size() > declared.MaxItems)
        throw Refusal<TServerText::ArgumentItemCount>(Method(), std::to_string(position), Name(position),
                                                      std::to_string(declared.MinItems),
                                                      std::to_string(declared.MaxItems), std::to_string(items.size()));
    // Items count from 1, as positions do, so that the number in a message is the one a user would
    // count.
    for (std::size_t item = 1; item <= items.size(); ++item) {
        const Variant& value = items[item - 1];
        if (value.Kind() != Variant::TKind::Text)
            throw Refusal<TServerText::ArgumentItemKind>(Method(), std::to_string(position), Name(position),
                                                         std::to_string(item), Variant::KindText(Variant::TKind::Text),
                                                         Variant::KindText(value.Kind()));
        // The declared character limit applies to each item by itself, not to the list's total.
        CheckTextValue(position, value.AsString(),
                       Message<TServerText::ArgumentItem>(Name(position), std::to_string(item)));
    }
}

// The UTF-8 check comes first, so that the length below is counted on well-formed text.
void TCallArguments::CheckTextValue(std::size_t position, const std::string& text, const std::string& name) const {
    if (const auto bad = Utf8::FirstInvalidOffset(text))
        throw Refusal<TServerText::ArgumentNotUtf8>(Method(), std::to_string(position), name, std::to_string(*bad));
    // Refused here, the same on every engine: a PostgreSQL text cannot hold
    // one, and no stored text does.
    if (text.find('\0') != std::string::npos)
        throw Refusal<TServerText::ArgumentHasNul>(Method(), std::to_string(position), name, Quoted(text));
    // The limit is in characters, not bytes: "ção" takes 5 bytes but counts as 3, so it fits a
    // limit of 3.
    const std::size_t maxChars = method_.Arguments.At(position).MaxChars;
    if (const std::size_t length = Utf8::Length(text); length > maxChars)
        throw Refusal<TServerText::TextTooLong>(name, Quoted(text), std::to_string(length), std::to_string(maxChars));
}

// The readers take positions from 1. Position 0 wraps to a huge index, so at() throws for it as it
// does for one past the end.
std::string TCallArguments::Text(std::size_t position) const { return args_.at(position - 1).AsString(); }

TDateTime TCallArguments::DateTime(std::size_t position) const { return args_.at(position - 1).AsDateTime(); }

// Copies the items in the order they came; the constructor has already found each to be a text.
std::vector<std::string> TCallArguments::Texts(std::size_t position) const {
    std::vector<std::string> texts;
    for (const Variant& item : args_.at(position - 1).AsArray()) texts.push_back(item.AsString());
    return texts;
}

std::int64_t TCallArguments::Integer(std::size_t position) const { return args_.at(position - 1).AsInteger(); }

// Returns a reference into the caller's vector, not a copy. A null argument is refused like any
// other wrong kind.
const Variant& TCallArguments::Take(std::size_t position, Variant::TKind kind) const {
    const Variant& arg = args_.at(position - 1);
    if (arg.Kind() != kind)
        throw Refusal<TServerText::ArgumentKind>(Method(), std::to_string(position), Name(position),
                                                 Variant::KindText(kind), Variant::KindText(arg.Kind()));
    return arg;
}

// Reads the declaration alone, never the arguments, which lets CheckCount name them all even when
// too few came.
std::string_view TCallArguments::Name(std::size_t position) const {
    return TextOf(NameOf(method_.Arguments.At(position).Meaning));
}

}  // namespace server
