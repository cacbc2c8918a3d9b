#pragma once
// The declaration of a server object's method, usable at compile time: what
// the client sends (its arguments, in order), what it gets back, the right
// the caller needs and how the server schedules a call. The server's
// dispatch, the client's stubs and the protocol document are checked
// against these declarations.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "TColumnSpec.h"

namespace protocol {

// The kinds of values an argument holds: TextList is an array of texts,
// Integer a whole number of 64 bits.
enum class TArgumentKind { Text, DateTime, TextList, Integer };

// What an argument stands for; the server names it so in its refusals, in
// the user's words. An operator argument must name the connected operator.
enum class TArgumentMeaning { Operator, CompanyCode, Ie, ClosingDate, AccessKeys, EventCode, Justification };

// An argument as the methods share it: what it stands for, the document's
// name for it, its kind and, for a text or each text of a list, the most
// characters it holds; for a list, the fewest and the most texts it holds.
struct TArgumentSpec {
    TArgumentMeaning Meaning = TArgumentMeaning::Operator;
    std::string_view Name;
    TArgumentKind Kind = TArgumentKind::Text;
    std::size_t MaxChars = 0;
    std::size_t MinItems = 0;
    std::size_t MaxItems = 0;
};

// What a method answers.
enum class TResultKind { Nil, Boolean, DataPacket };

// The right a method needs of the caller, read from the store at each call.
// None: any connected operator may call it.
enum class TRight { None, OpenScreen, Conclude, Manifest };

// How the server runs a call: MayStream, its data packet may go in parts to
// a client that takes them; MayTakeLong, its work grows with the notes, so
// it runs apart from the quick calls of the other connections.
struct TScheduling {
    bool MayStream = false;
    bool MayTakeLong = false;
};

inline constexpr std::size_t kMaxArguments = 6;

// A method's arguments in order, held in place so that a method's
// declaration is one constant expression.
class TArgumentList {
public:
    constexpr TArgumentList(std::initializer_list<TArgumentSpec> arguments) : count_(arguments.size()) {
        if (arguments.size() > kMaxArguments) throw "more arguments than kMaxArguments";
        std::size_t i = 0;
        for (const TArgumentSpec& a : arguments) items_[i++] = a;
    }
    constexpr std::size_t size() const { return count_; }
    constexpr const TArgumentSpec* begin() const { return items_.data(); }
    constexpr const TArgumentSpec* end() const { return items_.data() + count_; }
    // Arguments count from 1, as the error texts number them.
    constexpr const TArgumentSpec& At(std::size_t position) const { return items_[position - 1]; }

private:
    std::array<TArgumentSpec, kMaxArguments> items_{};
    std::size_t count_ = 0;
};

struct TMethodSpec {
    std::string_view Name;
    TArgumentList Arguments;
    TResultKind Result = TResultKind::Nil;
    // For a data packet, its columns.
    std::span<const TColumnSpec> Columns = {};
    TRight Right = TRight::None;
    TScheduling Scheduling = {};
};

}  // namespace protocol
