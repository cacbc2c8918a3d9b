/*
 * Turns a pending-list summary into one line of text, and keeps a label showing the latest summary
 * through an observer.
 */
#include "PendingListStatus.h"

#include "HostMessages.h"
#include "format/FormatFloat.h"
#include "qt/TQtText.h"

namespace host {

std::string MoneyText(double value) { return Message<THostText::Money>(FormatFloat("#,##0.00", value)); }

QString PendingListText(const TPendingListSummary& s) {
    // Zero notes take the plural text too.
    const std::string notes = s.Notes == 1 ? std::string(TextOf(THostText::NotesOne))
                                           : Message<THostText::NotesMany>(std::to_string(s.Notes));
    // A NearLimit that holds zero still gives a count; an absent one gives the unknown text.
    const std::string near =
        s.NearLimit ? Message<THostText::NearLimit>(std::to_string(*s.NearLimit), std::to_string(kNearLimitDays))
                    : std::string(TextOf(THostText::LimitUnknown));
    return QtMessage<THostText::PendingList>(s.Company, s.Ie, notes, MoneyText(s.Value), near);
}

TPendingListStatus::TPendingListStatus(QWidget* parent)
    : QLabel(parent), registration_(SetPendingListObserver([this](const TPendingListSummary& summary) {
          setText(PendingListText(summary));
      })) {
    setObjectName("pendingListStatus");
}

// The observer captures this, so it must not outlive the label.
TPendingListStatus::~TPendingListStatus() { StopPendingListObserver(registration_); }

}  // namespace host
