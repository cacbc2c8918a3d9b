#include "TMessages.h"

#include "core/Exceptions.h"
#include "core/TClassInfoBuilder.h"

TMessages::TMessages(TComponent* owner) : TComponent(owner) {}

void TMessages::SetMessages(std::vector<std::string> lines) {
    std::map<std::string, std::string, std::less<>> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto bar = line.find('|');
        auto refuse = [&](const std::string& why) {
            throw Exception("message line " + std::to_string(i + 1) + " '" + line + "' " + why);
        };
        if (bar == std::string::npos) refuse("has no '|' between key and text");
        if (bar == 0) refuse("has an empty key");
        if (!texts.emplace(line.substr(0, bar), line.substr(bar + 1)).second)
            refuse("repeats the key " + line.substr(0, bar));
    }
    lines_ = std::move(lines);
    texts_ = std::move(texts);
}

const std::string& TMessages::Msg(std::string_view key) const {
    const auto found = texts_.find(key);
    if (found == texts_.end())
        throw Exception("message table " + Name() + " has no message with key '" + std::string(key) + "'");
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
