#include "PendingListStatus.h"

#include "format/FormatFloat.h"

namespace host {

std::string MoneyText(double value) { return "R$ " + FormatFloat("#,##0.00", value); }

QString PendingListText(const TPendingListSummary& s) {
    const QString notes = s.Notes == 1 ? "1 nota" : QString("%1 notas").arg(s.Notes);
    const QString near =
        s.NearLimit ? QString("%1 com prazo legal vencido ou em até %2 dias").arg(*s.NearLimit).arg(kNearLimitDays)
                    : QString("prazo legal desconhecido");
    return QString("Empresa %1, IE %2: %3, %4, %5")
        .arg(QString::fromStdString(s.Company), QString::fromStdString(s.Ie), notes,
             QString::fromStdString(MoneyText(s.Value)), near);
}

TPendingListStatus::TPendingListStatus(QWidget* parent)
    : QLabel(parent), registration_(SetPendingListObserver([this](const TPendingListSummary& summary) {
          setText(PendingListText(summary));
      })) {
    setObjectName("pendingListStatus");
}

TPendingListStatus::~TPendingListStatus() { StopPendingListObserver(registration_); }

}  // namespace host
