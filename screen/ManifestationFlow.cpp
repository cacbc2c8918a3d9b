/*
 * Adds an action to the grid's menu that sends one event for the chosen notes to the server and
 * reports how each was answered. Control runs one way: the rows are copied into plain records, the
 * user picks an event, Autoriza has to succeed, the keys go out in calls of at most 100, and the
 * answers are gathered into one list for the closing message. Leaving at any step before the send
 * returns without touching the list. Once a send has started, the pending list is reloaded whether
 * the send finished or threw.
 */
#include "ManifestationFlow.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "TfrmPendencia.h"
#include "core/MessageCatalogue.h"
#include "core/Utf8.h"
#include "dataset/TIntegerField.h"
#include "format/FormatDateTime.h"
#include "framework/Autoriza.h"
#include "framework/CheckResultServ.h"
#include "framework/FrameworkMessages.h"
#include "framework/SessionRoutines.h"
#include "framework/ShowAvi.h"
#include "protocol/AuthorizedOperations.h"
#include "protocol/RdmPendenciasContract.h"
#include "services/TrdmPendenciasClient.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"

namespace {

// The refused notes the result names one by one; the list shows them all.
constexpr std::size_t kRefusedNamed = 20;
// How long a manifestation call may take: its lots of 20 go one after the
// other, each waiting for the authority.
constexpr int kManifestationReplyTimeout = 10 * 60 * 1000;

// The position in kEvents links the dialog to the code: EventChoice offers the options in this
// order and the answer comes back as an index into the same array.
struct TEventOption {
    std::int64_t Code;
    TFrameworkText Caption, Meaning;
    // Goes to the dialog with the option, and makes AskEvent check the text's length before it
    // accepts the answer.
    bool NeedsJustification;
};

// Awareness first: it concludes nothing and is what a note without any
// manifestation usually gets first.
constexpr TEventOption kEvents[] = {
    {210210, TFrameworkText::EventAwareness, TFrameworkText::EventAwarenessMeaning, false},
    {210200, TFrameworkText::EventConfirmation, TFrameworkText::EventConfirmationMeaning, false},
    {210220, TFrameworkText::EventUnknown, TFrameworkText::EventUnknownMeaning, false},
    {210240, TFrameworkText::EventNotDone, TFrameworkText::EventNotDoneMeaning, true},
};

// A chosen note, as the list shows it.
struct TChosenNote {
    std::string Key;
    std::string Issuer;
    // Empty when the note has no running limit; such a note is sorted last and gets a text of its
    // own.
    std::optional<TNoteLimit> Limit;
};

// The sign of DaysLeft picks the message and is dropped from the number: 3 gives the text for a
// limit ahead with 3, 0 the text for today without a number, -2 the text for a passed limit with
// 2.
std::string LimitText(const std::optional<TNoteLimit>& limit) {
    if (!limit) return std::string(TextOf(TFrameworkText::ManifestLimitNone));
    const std::string date = DateTimeToStr(limit->Date);
    if (limit->DaysLeft > 0) return Message<TFrameworkText::ManifestLimitAhead>(date, std::to_string(limit->DaysLeft));
    if (limit->DaysLeft == 0) return Message<TFrameworkText::ManifestLimitToday>(date);
    return Message<TFrameworkText::ManifestLimitPassed>(date, std::to_string(-limit->DaysLeft));
}

// The chosen rows' notes, the nearest limit first (a passed one before any
// to come), the notes without a running limit last, ties in the grid's order.
std::vector<TChosenNote> ChosenNotes(TfrmPendencia& screen) {
    std::vector<TChosenNote> notes;
    // The texts are copied out of the dataset here, so the dialog and the send work on the same
    // notes whatever happens to the grid afterwards.
    for (int row : screen.dbgPendencias->ChosenRows())
        notes.push_back({screen.cdsPendenciasNRACESSONFE->AsStringAt(row),
                         screen.cdsPendenciasNMRAZSOCEMIT->AsStringAt(row), screen.RunningLimit(row)});
    // A note without a limit counts as the largest number, which puts it after every real one.
    // Days left of 5, none, -2 and 5 come out as -2, 5, 5, none, and the stable sort keeps the two
    // fives in the grid's order.
    const auto daysLeft = [](const TChosenNote& note) {
        return note.Limit ? note.Limit->DaysLeft : std::numeric_limits<std::int64_t>::max();
    };
    std::stable_sort(notes.begin(), notes.end(),
                     [&](const TChosenNote& a, const TChosenNote& b) { return daysLeft(a) < daysLeft(b); });
    return notes;
}

// Given to the dialog as a function, to turn a number of characters into the text that shows it
// beside the most and the fewest allowed.
std::string CountText(std::size_t chars) {
    return Message<TFrameworkText::JustificationCount>(std::to_string(chars),
                                                       std::to_string(protocol::kJustificationMax),
                                                       std::to_string(protocol::kJustificationMin));
}

TChoiceRequest EventChoice(const TfrmPendencia& screen, const std::vector<TChosenNote>& notes) {
    TChoiceRequest request;
    request.Title = std::string(TextOf(TFrameworkText::ManifestTitle));
    request.Prompt = Message<TFrameworkText::ManifestPrompt>(std::to_string(notes.size()), screen.medCdEmpresa->Text(),
                                                             screen.medIE->Text());
    for (const TChosenNote& note : notes)
        request.Items.push_back(Message<TFrameworkText::ManifestItem>(note.Key, note.Issuer, LimitText(note.Limit)));
    // The options must be added in the order of kEvents, without skipping one, because Option is
    // used unchanged as an index into it.
    for (const TEventOption& event : kEvents)
        request.Options.push_back({std::string(TextOf(event.Caption)), std::string(TextOf(event.Meaning)),
                                   event.NeedsJustification});
    request.TextLabel = std::string(TextOf(TFrameworkText::JustificationLabel));
    request.TextMaxChars = protocol::kJustificationMax;
    request.CountText = CountText;
    return request;
}

// The text as the sender sends it: without the blanks at its ends.
std::string WithoutEndBlanks(const std::string& text) {
    constexpr const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // A text that is empty or all blanks ends here; going on would pass npos to substr as the
    // start, which throws.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The event and its justification, asked until the justification fits;
// none when the user cancels.
std::optional<TChoiceAnswer> AskEvent(TChoiceRequest request) {
    // The request is taken by value because each refused answer is written back into it for the
    // next round.
    for (;;) {
        std::optional<TChoiceAnswer> answer = Application->Backend().AskChoice(request);
        if (!answer) return std::nullopt;
        // Trimmed before it is measured, so the length checked is the length sent: 14 letters and
        // a space count as 14 and are refused.
        answer->Text = WithoutEndBlanks(answer->Text);
        if (!kEvents[answer->Option].NeedsJustification) return answer;
        // Counts characters, not bytes: "não" is 3 here although it takes 4 bytes in UTF-8. Both
        // limits are included, so 15 and 255 characters pass.
        const std::size_t length = Utf8::Length(answer->Text);
        if (length >= protocol::kJustificationMin && length <= protocol::kJustificationMax) return answer;
        MessageDlg(Message<TFrameworkText::JustificationLength>(std::to_string(length),
                                                                std::to_string(protocol::kJustificationMin),
                                                                std::to_string(protocol::kJustificationMax)),
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        // The dialog opens again with the same event and the user's text, so a justification that
        // is too short can be completed instead of retyped.
        request.InitialOption = answer->Option;
        request.InitialText = answer->Text;
    }
}

// The outcomes' packets of the calls in a dataset each, read by the
// contract's columns.
class TOutcomes {
public:
    // Declares the fields from the contract, loads the packet into them and appends its rows to
    // rows_, so successive calls add up to one list in the order they were sent.
    void Add(const TDataPacket& packet) {
        // Held by pointer so that growing tables_ moves the pointers only and the datasets stay
        // where their fields expect them.
        auto& table = *tables_.emplace_back(std::make_unique<TClientDataSet>(nullptr));
        for (const protocol::TColumnSpec& column : protocol::kManifestationOutcomeColumns) {
            TField* field = nullptr;
            // The outcome columns are Integer or String, so two field classes are enough; a column
            // of another kind would end up in the string branch.
            if (column.Kind == TFieldKind::Integer) {
                field = new TIntegerField(&table);
            } else {
                auto* text = new TStringField(&table);
                text->SetSize(static_cast<int>(column.Size));
                field = text;
            }
            field->SetFieldName(std::string(column.Name));
            field->SetDataSet(&table);
        }
        table.SetData(packet);
        for (int row = 0; row < table.RecordCount(); ++row) {
            std::int64_t code = 0;
            TField& codeField = *table.FieldByName("CDRETORNO");
            codeField.WithRow(row, [&] { code = codeField.AsInteger(); });
            rows_.push_back({table.FieldByName("NRACESSONFE")->AsStringAt(row), code,
                             table.FieldByName("DSRETORNO")->AsStringAt(row)});
        }
    }

    struct TRow {
        std::string Key;
        std::int64_t Code;
        std::string Text;
    };
    const std::vector<TRow>& Rows() const { return rows_; }

private:
    std::vector<std::unique_ptr<TClientDataSet>> tables_;
    std::vector<TRow> rows_;
};

void ShowResult(const TOutcomes& outcomes, const TEventOption& event) {
    const std::string eventName(TextOf(event.Caption));
    // These point into the outcomes' own rows, so nothing may be added to outcomes while they are
    // in use.
    std::vector<const TOutcomes::TRow*> refused;
    for (const TOutcomes::TRow& row : outcomes.Rows())
        if (!protocol::IsRegisteredReturnCode(row.Code)) refused.push_back(&row);
    const std::size_t total = outcomes.Rows().size();
    if (refused.empty()) {
        MessageDlg(Message<TFrameworkText::ManifestAllRegistered>(eventName, std::to_string(total)), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    // With 100 answers of which 25 were refused, the text says 75 of 100, names 20 refused notes
    // and ends with a line for the other 5.
    std::string text = Message<TFrameworkText::ManifestSomeRefused>(eventName, std::to_string(total - refused.size()),
                                                                    std::to_string(total));
    for (std::size_t i = 0; i < refused.size() && i < kRefusedNamed; ++i)
        text += "\n" + Message<TFrameworkText::ManifestRefusedNote>(refused[i]->Key, refused[i]->Text,
                                                                    std::to_string(refused[i]->Code));
    if (refused.size() > kRefusedNamed)
        text += "\n" + Message<TFrameworkText::ManifestMoreRefused>(std::to_string(refused.size() - kRefusedNamed));
    MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// The connection waits longer for a reply while it lives: the server
// answers a manifestation once the authority has answered every lot.
class TLongReplies {
public:
    // Takes the larger of the two times, so a connection already set to wait longer than ten
    // minutes keeps its own setting.
    explicit TLongReplies(TSocketConnection& connection) : connection_(connection), was_(connection.ReplyTimeout()) {
        connection_.SetReplyTimeout(std::max(was_, kManifestationReplyTimeout));
    }
    // Runs on an exception too, so a failed send does not leave the long wait on the connection
    // that other calls share.
    ~TLongReplies() { connection_.SetReplyTimeout(was_); }
    // A copy would put the old timeout back a second time, possibly while the first object still
    // needs the long one.
    TLongReplies(const TLongReplies&) = delete;
    TLongReplies& operator=(const TLongReplies&) = delete;

private:
    TSocketConnection& connection_;
    int was_;
};

// The keys in calls of at most the contract's most, one after the other,
// under the progress window, which says how far they are.
TOutcomes Send(TfrmPendencia& screen, const std::vector<std::string>& keys, const TEventOption& event,
               const std::string& justification) {
    TOutcomes outcomes;
    TLongReplies longReplies(*screen.netPendencias);
    // Declared before the first ActiveShowAvi, so the progress window is closed on every way out,
    // including an exception from a call.
    struct THideProgress {
        ~THideProgress() { DeactiveShowAvi(); }
    } hide;
    TrdmPendenciasClient server(*screen.netPendencias);
    // For 250 keys the calls carry 1 to 100, 101 to 200 and 201 to 250; from counts from 0 and to
    // is exclusive, hence the from + 1 in the progress text.
    for (std::size_t from = 0; from < keys.size(); from += protocol::kManifestationKeysMax) {
        const std::size_t to = std::min(keys.size(), from + protocol::kManifestationKeysMax);
        ActiveShowAvi(Application->MainForm(), avWorking,
                      keys.size() <= protocol::kManifestationKeysMax
                          ? Message<TFrameworkText::ManifestSending>(std::to_string(keys.size()))
                          : Message<TFrameworkText::ManifestSendingPart>(std::to_string(from + 1), std::to_string(to),
                                                                         std::to_string(keys.size())));
        const std::vector<std::string> part(keys.begin() + static_cast<std::ptrdiff_t>(from),
                                            keys.begin() + static_cast<std::ptrdiff_t>(to));
        // Each answer is read before the next call goes out. An exception here discards the
        // outcomes gathered so far, although the server may have acted on them, which is why
        // Manifest reloads the list.
        outcomes.Add(CheckResultServ(server.SetManifestacao(screen.medCdEmpresa->Text(), screen.medIE->Text(), part,
                                                            event.Code, justification, Operador()),
                                     true, 0)
                         .AsDataPacket());
    }
    return outcomes;
}

void Manifest(TfrmPendencia& screen) {
    const std::vector<TChosenNote> notes = ChosenNotes(screen);
    if (notes.empty()) return;
    const std::optional<TChoiceAnswer> answer = AskEvent(EventChoice(screen, notes));
    if (!answer) return;
    // Asked only after the event is settled, so a user who cancels the dialog is not asked to
    // authorise anything; a false result ends the flow with nothing sent.
    if (!Autoriza(screen.netPendencias, std::string(protocol::kManifestOperation))) return;
    const TEventOption& event = kEvents[answer->Option];
    std::vector<std::string> keys;
    // The keys keep the sorted order, so when several calls are needed the notes with the nearest
    // limits go in the first.
    for (const TChosenNote& note : notes) keys.push_back(note.Key);
    TOutcomes outcomes;
    try {
        outcomes = Send(screen, keys, event, answer->Text);
    } catch (...) {
        // Calls that went before the failure may have registered events:
        // the list shows what the server keeps now.
        screen.ReloadPendingList();
        throw;
    }
    ShowResult(outcomes, event);
    screen.ReloadPendingList();
}

}  // namespace

// The action keeps a reference to the screen, so the screen must live for as long as the grid can
// run it.
void AttachManifestation(TfrmPendencia& screen) {
    screen.dbgPendencias->AddMenuAction({std::string(TextOf(TFrameworkText::ManifestMenu)), "", nullptr,
                                         [&screen](TDBGrid&) { Manifest(screen); }});
}
