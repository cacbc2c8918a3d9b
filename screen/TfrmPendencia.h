#pragma once
// The pending-manifestation screen: on the closing day of recipient
// manifestations it lists, for one company and state registration, the
// received notes that still await conclusion and lets an authorised operator
// conclude them. All its behaviour hangs on the handlers its layout attaches.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"
#include "framework/TBtnPesquisa.h"
#include "framework/TButtonFlat.h"
#include "framework/TManifestationLimits.h"
#include "framework/TMessages.h"
#include "framework/TNetConnection.h"
#include "framework/TfrmRotiGeral.h"
#include "ui/Events.h"
#include "ui/TDBGrid.h"
#include "ui/TLabel.h"
#include "ui/TMaskEdit.h"
#include "ui/TPanel.h"
#include "ui/TScrollBox.h"

class TfrmPendencia : public TfrmRotiGeral {
    PM_DECLARE_CLASSINFO

public:
    explicit TfrmPendencia(TComponent* owner);

    // Published members, filled by the layout reader.
    TNetConnection* netPendencias = nullptr;
    TPanel* panFundo = nullptr;
    TPanel* panPendencias = nullptr;
    TScrollBox* scbPendencias = nullptr;
    TDBGrid* dbgPendencias = nullptr;
    TClientDataSet* cdsPendencias = nullptr;
    TStringField* cdsPendenciasNRACESSONFE = nullptr;
    TStringField* cdsPendenciasNMRAZSOCEMIT = nullptr;
    TDateTimeField* cdsPendenciasDTEMISSAO = nullptr;
    TStringField* cdsPendenciasIDSTATUSMANIF = nullptr;
    TStringField* cdsPendenciasIDSITUACAO = nullptr;
    TDataSource* dtsPendencias = nullptr;
    TPanel* panFiltro = nullptr;
    TPanel* panIE = nullptr;
    TLabel* lblIE = nullptr;
    TMaskEdit* medIE = nullptr;
    TBtnPesquisa* btpIE = nullptr;
    TPanel* panEmpresa = nullptr;
    TLabel* lblEmpresa = nullptr;
    TMaskEdit* medCdEmpresa = nullptr;
    TMaskEdit* medNmEmpresa = nullptr;
    TBtnPesquisa* btpEmpresa = nullptr;
    TFloatField* cdsPendenciasVRNOTAFISC = nullptr;
    TStringField* cdsPendenciasNMEMPRESA = nullptr;
    TStringField* cdsPendenciasCDEMPRESA = nullptr;
    TClientDataSet* cdsFiltro = nullptr;
    TDataSource* dtsFiltro = nullptr;
    TStringField* cdsFiltroCDEMPRESA = nullptr;
    TStringField* cdsFiltroNMEMPRESA = nullptr;
    TStringField* cdsFiltroCDINSCESTA = nullptr;
    TDateTimeField* cdsFiltroDTFECHMANIF = nullptr;

    // Published handlers, attached by name by the layouts.
    void netPendenciasBeforeConnect(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char32_t& Key);
    void cdsPendenciasIDSITUACAOGetText(TField* Sender, std::string& Text, bool DisplayText);
    void cdsPendenciasIDSTATUSMANIFGetText(TField* Sender, std::string& Text, bool DisplayText);
    void medCdEmpresaChange(TObject* Sender);
    void medCdEmpresaExit(TObject* Sender);
    void panEmpresaExit(TObject* Sender);
    void medIEExit(TObject* Sender);
    void dbgPendenciasExit(TObject* Sender);
    void FormShow(TObject* Sender);
    void cdsPendenciasVRNOTAFISCGetText(TField* Sender, std::string& Text, bool DisplayText);
    void panFiltroExit(TObject* Sender);
    void btpEmpresaBeforePesq(TObject* Sender, bool& Proceed);
    void btpEmpresaAfterPesq(TObject* Sender);
    void btpIEBeforePesq(TObject* Sender, bool& Proceed);
    void btpIEAfterPesq(TObject* Sender);
    void medIEChange(TObject* Sender);
    void sbtConfirmaClick(TObject* Sender);

    // Puts the filter on company and IE as the user does with the two search
    // buttons, picking that row of the filter table, and then leaving the
    // filter panel: the same handlers in the same order, so the list is
    // reloaded for them. False, changing nothing, when the filter table has
    // no such row.
    bool ChooseFilter(const std::string& company, const std::string& ie);
    // True when the filter table holds company and IE.
    bool HasFilter(const std::string& company, const std::string& ie) const;
    // Loads the filter table again with the creation's own call, under the
    // search animation, while the screen is not shown. The current row stays
    // on the filter boxes' company and IE when the table still holds them,
    // since the conclusion reads that row's closing date.
    void ReloadFilterTable();
    // Loads the pending list of the filter boxes' company and IE again, as
    // leaving the filter panel loads it, and tells the host what it holds.
    void ReloadPendingList();
    // The legal limit of row's note while it runs: none for a conclusive
    // manifestation, and while its company's limit (or its issue date) is unknown.
    std::optional<TNoteLimit> RunningLimit(int row) const;

private:
    // The hint of a key cell: the note's legal limit for manifestations
    // (TManifestationLimits), after the cut text when there is one.
    void KeyCellHint(const TDBGrid& grid, int row, int column, std::string& hint) const;
    // Tells the host what the pending list holds now (PendingListNotice.h).
    void TellPendingList() const;
    // The row of the filter table for company and IE, or -1.
    int FilterRow(const std::string& company, const std::string& ie) const;
    // The text of a one-character code field: the message of key prefix +
    // code when the value's first character is one of codes, else empty.
    std::string CodeText(TField& field, const std::string& prefix, std::string_view codes) const;
    // The filter table's fields that a search offers, visible again.
    void ShowSearchFields();
};
