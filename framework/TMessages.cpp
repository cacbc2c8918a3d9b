/*
 * Parses "KEY|text" lines into a map that Msg and HasMsg search by key. SetMessages keeps the
 * original lines beside the map and replaces both together, so they describe the same table.
 */
#include "TMessages.h"

#include "FrameworkMessages.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"

TMessages::TMessages(TComponent* owner) : TComponent(owner) {}

void TMessages::SetMessages(std::vector<std::string> lines) {
    // Filled aside, so an exception on a later line leaves lines_ and texts_ untouched.
    std::map<std::string, std::string, std::less<>> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto bar = line.find('|');
        const std::string number = std::to_string(i + 1);
        if (bar == std::string::npos) throw Exception(Message<TFrameworkText::MessageLineWithoutBar>(number, line));
        if (bar == 0) throw Exception(Message<TFrameworkText::MessageLineWithoutKey>(number, line));
        // emplace does not overwrite an existing key; its false result reveals the repeat.
        if (!texts.emplace(line.substr(0, bar), line.substr(bar + 1)).second)
            throw Exception(Message<TFrameworkText::MessageLineRepeatsKey>(number, line, line.substr(0, bar)));
    }
    lines_ = std::move(lines);
    texts_ = std::move(texts);
}

// The reference points into the table, so copy the text if it must outlast the next SetMessages or
// this component.
const std::string& TMessages::Msg(std::string_view key) const {
    const auto found = texts_.find(key);
    if (found == texts_.end()) throw Exception(Message<TFrameworkText::MessageKeyMissing>(Name(), key));
    return found->second;
}

bool TMessages::HasMsg(std::string_view key) const { return texts_.find(key) != texts_.end(); }

const TClassInfo& TMessages::StaticClassInfo() {
    static const TClassInfo info = [] {
        TClassInfoBuilder<TMessages> b("TMessages", &TComponent::StaticClassInfo());
        b.Creatable();
        b.Property("Messages", &TMessages::SetMessages);
        return b.Build();
    }();
    return info;
}

static TClassRegistration registration(TMessages::StaticClassInfo());
