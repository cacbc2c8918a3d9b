#pragma once
// The counts of the list on the screen where the operator looks: above the
// host's panel, which the screen leaves seen, updated on every load of the screen's list through the
// framework's notice (PendingListNotice.h), so the host needs no screen code.
#include <QLabel>
#include <string>

#include "framework/PendingListNotice.h"

namespace host {

// "R$ 1.234,56", by the regional settings.
std::string MoneyText(double value);
// "Empresa 01, IE 100: 3 notas, R$ 1.234,56, 2 com prazo legal vencido ou em até 10 dias".
QString PendingListText(const TPendingListSummary& summary);

// Registers itself as the one observer while it lives, or until a later
// one takes over.
class TPendingListStatus : public QLabel {
public:
    explicit TPendingListStatus(QWidget* parent = nullptr);
    ~TPendingListStatus() override;

private:
    TPendingListRegistration registration_;
};

}  // namespace host
