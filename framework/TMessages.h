#pragma once
// A screen's message table: every text a screen shows comes from here by
// key, so no handler writes user text inline. Each line of Messages is
// "KEY|text"; the text is everything after the first '|' and may itself
// hold '|'.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "component/TComponent.h"

class TMessages : public TComponent {
    PM_DECLARE_CLASSINFO
public:
    explicit TMessages(TComponent* owner);

    const std::vector<std::string>& Messages() const { return lines_; }
    // Takes the whole table, or nothing: a line without '|', with an empty
    // key or with a key already given raises Exception naming the line's
    // number and text, and the table keeps what it held.
    void SetMessages(std::vector<std::string> lines);

    // The text of key (keys are case-sensitive). Raises Exception naming the
    // key when the table has no such entry.
    const std::string& Msg(std::string_view key) const;
    bool HasMsg(std::string_view key) const;

private:
    std::vector<std::string> lines_;
    std::map<std::string, std::string, std::less<>> texts_;
};
