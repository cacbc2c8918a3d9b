/*
 * Runs the pending-manifestation screen around two tables fed by the server: cdsFiltro, the
 * companies and state registrations on offer, and cdsPendencias, the notes of the pair in the
 * filter boxes. Creation asks the server whether to open, then fills the first table, the boxes
 * and the second table, in that order, because each step reads the one before. Later a change in a
 * box clears boAberturaTela, and leaving the filter panel loads the list again. The conclusion
 * takes company and IE from the boxes but the closing date from cdsFiltro's current row, so boxes
 * and row must stay in step.
 */
#include "TfrmPendencia.h"

#include "PendenciaFlags.h"
#include "component/TClassInfoBuilder.h"
#include "format/FormatDateTime.h"
#include "format/FormatFloat.h"
#include "framework/Autoriza.h"
#include "framework/CheckResultServ.h"
#include "framework/FrameworkMessages.h"
#include "framework/MensErro.h"
#include "framework/PendingListNotice.h"
#include "framework/SessionRoutines.h"
#include "framework/ShowAvi.h"
#include "framework/TManifestationLimits.h"
#include "framework/TextRoutines.h"
#include "services/TrdmPendenciasClient.h"
#include "ui/Dialogs.h"
#include "ui/TApplication.h"

extern const std::string_view TfrmPendenciaLayout;

namespace {

// The operation whose authorisation makes the operator authenticate again.
constexpr const char* kConcludeOperation = "OP_DEVE_AUTENTICADA";
// The closing asks a connection that still reports itself connected to
// disconnect again, but gives up after this many requests rather than hang
// the closing of the screen.
constexpr int kDisconnectAttempts = 3;

// Runs body and closes the progress animation however body ends.
template <class F>
void ClosingProgress(F&& body) {
    // The normal close stands after the try, so an exception from DeactiveShowAvi itself does not
    // call it a second time. It runs even when body never started the animation, as when the
    // server refuses the opening in FormCreate.
    try {
        body();
    } catch (...) {
        DeactiveShowAvi();
        throw;
    }
    DeactiveShowAvi();
}

// Makes the data packet of a server reply the whole contents of table.
void LoadReply(TClientDataSet& table, const OleVariant& reply) {
    // The reply is checked before SetData runs, so if CheckResultServ throws, table keeps the rows
    // it had.
    table.SetData(CheckResultServ(reply, true, 0).AsDataPacket());
}

// The manifestation statuses that conclude a note's manifestation
// (Confirmada, Desconhecida, Op. não Realizada): its limit no longer runs.
bool IsConclusive(const std::string& status) { return status == "1" || status == "2" || status == "3"; }

// DaysLeft is signed: 3 gives the text for a limit ahead with 3, 0 the text for today without a
// number, and -2 the text for a passed limit with 2, the sign turned because that text takes a
// plain count.
std::string LimitText(const TNoteLimit& limit) {
    const std::string date = DateTimeToStr(limit.Date);
    if (limit.DaysLeft > 0) return Message<TFrameworkText::LimitAhead>(date, std::to_string(limit.DaysLeft));
    if (limit.DaysLeft == 0) return Message<TFrameworkText::LimitToday>(date);
    return Message<TFrameworkText::LimitPassed>(date, std::to_string(-limit.DaysLeft));
}

}  // namespace

TfrmPendencia::TfrmPendencia(TComponent* owner) : TfrmRotiGeral(owner) {}

void TfrmPendencia::netPendenciasBeforeConnect(TObject*) {
    netPendencias->SetHost(WebURL());
    netPendencias->SetPort(WebPort());
}

// The server's answer gates every load, and the verdict is left in boMostraTela.
void TfrmPendencia::FormCreate(TObject* Sender) {
    TfrmRotiGeral::FormCreate(Sender);
    // The callback holds this, so the grid must not call it once the screen is gone.
    dbgPendencias->OnGetCellHint = [this](const TDBGrid& grid, int row, int column, std::string& hint) {
        KeyCellHint(grid, row, column, hint);
    };
    ClosingProgress([this] {
        TrdmPendenciasClient server(*netPendencias);
        netPendencias->Open();
        boMostraTela = server.getAbreTela(Operador()).AsBoolean();
        if (boMostraTela) {
            ActiveShowAvi(Application->MainForm(), avSearching, msgPadrao->Msg("BUSCANDO_NOTAS"));
            CheckResultServ(server.AtualizaDatasPendencias(), true, 0);
            LoadReply(*cdsFiltro, server.getFiltroPendencia());
            // Company before name and IE: medCdEmpresaChange empties the other two boxes, so
            // setting the company last would lose them.
            medCdEmpresa->SetText(cdsFiltroCDEMPRESA->AsString());
            medNmEmpresa->SetText(cdsFiltroNMEMPRESA->AsString());
            medIE->SetText(cdsFiltroCDINSCESTA->AsString());
            // The list is asked for with the text of the boxes, hence after they are filled.
            LoadReply(*cdsPendencias, server.getPendencias(medCdEmpresa->Text(), medIE->Text()));
            TellPendingList();
        }
        // Replaces the server's answer: a permitted opening with no filter row or no pending note
        // still ends as false.
        boMostraTela = !cdsFiltro->IsEmpty() && !cdsPendencias->IsEmpty();
    });
}

void TfrmPendencia::FormShow(TObject*) {
    MessageDlg(msgPadrao->Msg("ABERTURA_TELA"), mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TfrmPendencia::FormClose(TObject* Sender, TCloseAction& Action) {
    TfrmRotiGeral::FormClose(Sender, Action);
    // Connected is asked again before each request, so a connection that drops at the first one
    // gets no second.
    for (int attempt = 0; attempt < kDisconnectAttempts && netPendencias->Connected(); ++attempt)
        netPendencias->Close();
}

// The screen has no key handling of its own and turns off the base screen's.
void TfrmPendencia::FormKeyDown(TObject*, std::uint16_t&, TShiftState) {}
void TfrmPendencia::FormKeyPress(TObject*, char32_t&) {}

// With prefix MANI_ and codes 012345, the value 4 gives the message MANI_4, while 6 gives an empty
// text without looking for a message. Emptiness is tested first because front() is undefined on an
// empty string.
std::string TfrmPendencia::CodeText(TField& field, const std::string& prefix, std::string_view codes) const {
    std::string value = field.AsString();
    if (EmptyString(value) || codes.find(value.front()) == std::string_view::npos) return {};
    return msgPadrao->Msg(prefix + value.front());
}

void TfrmPendencia::cdsPendenciasIDSITUACAOGetText(TField* Sender, std::string& Text, bool) {
    // A new situation code needs both its character here and its SITU_ message; without the
    // character its cell stays blank.
    Text = CodeText(*Sender, "SITU_", "0123456");
}

void TfrmPendencia::cdsPendenciasIDSTATUSMANIFGetText(TField* Sender, std::string& Text, bool) {
    Text = CodeText(*Sender, "MANI_", "012345");
}

// No value and zero differ here: a note without a value leaves Text as it came, a note of zero is
// formatted with two decimals.
void TfrmPendencia::cdsPendenciasVRNOTAFISCGetText(TField* Sender, std::string& Text, bool) {
    if (EmptyString(Sender->AsString())) return;
    Text = FormatFloat("#,##0.00", Sender->AsFloat());
}

// Name and IE belong to the previous company, so they go as soon as the code changes and the IE
// has to be chosen again.
void TfrmPendencia::medCdEmpresaChange(TObject*) {
    medNmEmpresa->SetText("");
    medIE->SetText("");
    boAberturaTela = false;
}

void TfrmPendencia::medIEChange(TObject*) { boAberturaTela = false; }

void TfrmPendencia::medCdEmpresaExit(TObject*) { medCdEmpresa->SetText(Ajusta(medCdEmpresa->Text(), 2)); }

void TfrmPendencia::panEmpresaExit(TObject*) {
    if (EmptyString(medCdEmpresa->Text())) {
        medCdEmpresa->SetFocus();
        MensErro(msgPadrao->Msg("EMPR_DEV"), true);
    }
}

void TfrmPendencia::medIEExit(TObject*) {
    if (EmptyString(medIE->Text())) {
        medIE->SetFocus();
        MensErro(msgPadrao->Msg("IE_DEV"), true);
    }
}

// While boAberturaTela is true, the list loaded at creation is kept. The handlers here only clear
// the flag, so after the first change in a box, leaving the panel with both boxes filled reloads
// the list even if the pair is the same as before.
void TfrmPendencia::panFiltroExit(TObject*) {
    if (EmptyString(medCdEmpresa->Text())) {
        medCdEmpresa->SetFocus();
        MensErro(msgPadrao->Msg("EMPR_DEV"), true);
    }
    if (EmptyString(medIE->Text())) {
        medIE->SetFocus();
        MensErro(msgPadrao->Msg("IE_DEV"), true);
    }
    if (boAberturaTela) return;
    ReloadPendingList();
}

// The host is told after the animation has closed, and only of a list that did load: an exception
// passes through ClosingProgress and skips TellPendingList.
void TfrmPendencia::ReloadPendingList() {
    ClosingProgress([this] {
        ActiveShowAvi(Application->MainForm(), avSearching, msgPadrao->Msg("BUSCANDO_NOTAS"));
        TrdmPendenciasClient server(*netPendencias);
        LoadReply(*cdsPendencias, server.getPendencias(medCdEmpresa->Text(), medIE->Text()));
    });
    TellPendingList();
}

// Leaving the grid empties the list, and the host hears at once of zero notes. A list that is not
// active is left alone.
void TfrmPendencia::dbgPendenciasExit(TObject*) {
    if (!cdsPendencias->Active()) return;
    cdsPendencias->EmptyDataSet();
    TellPendingList();
}

// The search goes on as the button proposes.
void TfrmPendencia::btpEmpresaBeforePesq(TObject*, bool&) {}
void TfrmPendencia::btpIEBeforePesq(TObject*, bool&) {}

void TfrmPendencia::ShowSearchFields() {
    cdsFiltroCDINSCESTA->SetVisible(true);
    cdsFiltroCDEMPRESA->SetVisible(true);
    cdsFiltroNMEMPRESA->SetVisible(true);
}

// Writing the company blanks name and IE through medCdEmpresaChange, so the name is written second
// and the IE stays empty until btpIEAfterPesq fills it.
void TfrmPendencia::btpEmpresaAfterPesq(TObject*) {
    ShowSearchFields();
    medCdEmpresa->SetText(cdsFiltroCDEMPRESA->AsString());
    medNmEmpresa->SetText(cdsFiltroNMEMPRESA->AsString());
}

void TfrmPendencia::btpIEAfterPesq(TObject*) {
    ShowSearchFields();
    medIE->SetText(cdsFiltroCDINSCESTA->AsString());
}

// Nothing is sent unless Autoriza agrees. The message and Close come after CheckResultServ
// returns, so an exception from it leaves the screen open.
void TfrmPendencia::sbtConfirmaClick(TObject*) {
    if (!Autoriza(netPendencias, kConcludeOperation)) return;
    TrdmPendenciasClient server(*netPendencias);
    std::string empresa = medCdEmpresa->Text();
    std::string ie = medIE->Text();
    // Comes from the current row of the filter table, not from a box; ChooseFilter and
    // ReloadFilterTable move that row to the boxes' pair for this reason.
    TDateTime fechamento = cdsFiltroDTFECHMANIF->AsDateTime();
    CheckResultServ(server.SetConclusao(empresa, ie, fechamento, Operador()), true, 0);
    MessageDlg(msgPadrao->Msg("MANI_CONCLUIDAS"), mtInformation, TMsgDlgButtons{mbOK}, 0);
    Close();
}

// Rows count from 0 but SetRecNo from 1, so callers add 1: row 0 is record 1. The match is on
// exact text, so "1" does not find "01", and the first of two equal rows wins.
int TfrmPendencia::FilterRow(const std::string& company, const std::string& ie) const {
    if (!cdsFiltro->Active()) return -1;
    for (int row = 0; row < cdsFiltro->RecordCount(); ++row)
        if (cdsFiltroCDEMPRESA->AsStringAt(row) == company && cdsFiltroCDINSCESTA->AsStringAt(row) == ie) return row;
    return -1;
}

bool TfrmPendencia::HasFilter(const std::string& company, const std::string& ie) const {
    return FilterRow(company, ie) >= 0;
}

void TfrmPendencia::ReloadFilterTable() {
    ClosingProgress([this] {
        ActiveShowAvi(Application->MainForm(), avSearching, msgPadrao->Msg("BUSCANDO_NOTAS"));
        TrdmPendenciasClient server(*netPendencias);
        netPendencias->Open();
        // Closes the connection when the lambda ends, also when the load throws, and before
        // ClosingProgress takes the animation down.
        struct TCloseAfter {
            TNetConnection& connection;
            ~TCloseAfter() { connection.Close(); }
        } close{*netPendencias};
        LoadReply(*cdsFiltro, server.getFiltroPendencia());
    });
    // The load replaced every row, so the pair is looked up by value: its old row number may now
    // be another's. If the pair is gone, the current row stays where the load left it.
    if (const int row = FilterRow(medCdEmpresa->Text(), medIE->Text()); row >= 0) cdsFiltro->SetRecNo(row + 1);
}

bool TfrmPendencia::ChooseFilter(const std::string& company, const std::string& ie) {
    const int row = FilterRow(company, ie);
    if (row < 0) return false;
    cdsFiltro->SetRecNo(row + 1);
    // Company before IE, since the company's change handler blanks the IE box; panFiltroExit comes
    // last because it reads both.
    btpEmpresaAfterPesq(btpEmpresa);
    btpIEAfterPesq(btpIE);
    panFiltroExit(panFiltro);
    return true;
}

std::optional<TNoteLimit> TfrmPendencia::RunningLimit(int row) const {
    // Tested before NoteLimit is asked, since without an issue date there is no day to count the
    // limit from.
    if (IsConclusive(cdsPendenciasIDSTATUSMANIF->AsStringAt(row)) || cdsPendenciasDTEMISSAO->IsNullAt(row))
        return std::nullopt;
    return TManifestationLimits::Instance().NoteLimit(cdsPendenciasCDEMPRESA->AsStringAt(row),
                                                      cdsPendenciasDTEMISSAO->AsDateTimeAt(row));
}

void TfrmPendencia::KeyCellHint(const TDBGrid& grid, int row, int column, std::string& hint) const {
    if (grid.Columns()[column].Field() != cdsPendenciasNRACESSONFE) return;
    std::string limit;
    // RunningLimit returns nothing both for a conclusive note and for an unknown limit, so the
    // conclusive case is told apart first. An unknown limit leaves the hint untouched.
    if (IsConclusive(cdsPendenciasIDSTATUSMANIF->AsStringAt(row)))
        limit = std::string(TextOf(TFrameworkText::LimitMet));
    else if (const auto running = RunningLimit(row))
        limit = LimitText(*running);
    if (!limit.empty()) hint = hint.empty() ? limit : hint + "\n" + limit;
}

// NearLimit starts at 0, and a single unknown limit makes the whole count unknown: it is reset and
// stays so, while Notes and Value go on adding. A concluded note, one 2 days past its limit and
// one of unknown limit give Notes 3 and no NearLimit.
void TfrmPendencia::TellPendingList() const {
    TPendingListSummary summary{medCdEmpresa->Text(), medIE->Text(), 0, 0, 0};
    for (int row = 0; row < cdsPendencias->RecordCount(); ++row) {
        ++summary.Notes;
        if (!cdsPendenciasVRNOTAFISC->IsNullAt(row)) summary.Value += cdsPendenciasVRNOTAFISC->AsFloatAt(row);
        // The conclusive test must stay ahead of RunningLimit, which returns nothing for such a
        // note and would wipe the count as if its limit were unknown.
        if (!summary.NearLimit || IsConclusive(cdsPendenciasIDSTATUSMANIF->AsStringAt(row))) continue;
        if (const auto running = RunningLimit(row); !running)
            summary.NearLimit.reset();  // no limit known for this note
        else if (running->DaysLeft <= kNearLimitDays)
            ++*summary.NearLimit;
    }
    NotifyPendingList(summary);
}

// Ties the names used in the layout to members and handlers. A component or handler added to the
// layout needs its entry here under exactly the same name, or the name has nothing to lead to.
const TClassInfo& TfrmPendencia::StaticClassInfo() {
    using B = TClassInfoBuilder<TfrmPendencia>;
    static const TClassInfo info =
        B("TfrmPendencia", &TfrmRotiGeral::StaticClassInfo())
            .Creatable()
            .Layout("TfrmPendencia.layout", TfrmPendenciaLayout)
            .Field("netPendencias", &TfrmPendencia::netPendencias)
            .Field("panFundo", &TfrmPendencia::panFundo)
            .Field("panPendencias", &TfrmPendencia::panPendencias)
            .Field("scbPendencias", &TfrmPendencia::scbPendencias)
            .Field("dbgPendencias", &TfrmPendencia::dbgPendencias)
            .Field("cdsPendencias", &TfrmPendencia::cdsPendencias)
            .Field("cdsPendenciasNRACESSONFE", &TfrmPendencia::cdsPendenciasNRACESSONFE)
            .Field("cdsPendenciasNMRAZSOCEMIT", &TfrmPendencia::cdsPendenciasNMRAZSOCEMIT)
            .Field("cdsPendenciasDTEMISSAO", &TfrmPendencia::cdsPendenciasDTEMISSAO)
            .Field("cdsPendenciasIDSTATUSMANIF", &TfrmPendencia::cdsPendenciasIDSTATUSMANIF)
            .Field("cdsPendenciasIDSITUACAO", &TfrmPendencia::cdsPendenciasIDSITUACAO)
            .Field("dtsPendencias", &TfrmPendencia::dtsPendencias)
            .Field("panFiltro", &TfrmPendencia::panFiltro)
            .Field("panIE", &TfrmPendencia::panIE)
            .Field("lblIE", &TfrmPendencia::lblIE)
            .Field("medIE", &TfrmPendencia::medIE)
            .Field("btpIE", &TfrmPendencia::btpIE)
            .Field("panEmpresa", &TfrmPendencia::panEmpresa)
            .Field("lblEmpresa", &TfrmPendencia::lblEmpresa)
            .Field("medCdEmpresa", &TfrmPendencia::medCdEmpresa)
            .Field("medNmEmpresa", &TfrmPendencia::medNmEmpresa)
            .Field("btpEmpresa", &TfrmPendencia::btpEmpresa)
            .Field("cdsPendenciasVRNOTAFISC", &TfrmPendencia::cdsPendenciasVRNOTAFISC)
            .Field("cdsPendenciasNMEMPRESA", &TfrmPendencia::cdsPendenciasNMEMPRESA)
            .Field("cdsPendenciasCDEMPRESA", &TfrmPendencia::cdsPendenciasCDEMPRESA)
            .Field("cdsFiltro", &TfrmPendencia::cdsFiltro)
            .Field("dtsFiltro", &TfrmPendencia::dtsFiltro)
            .Field("cdsFiltroCDEMPRESA", &TfrmPendencia::cdsFiltroCDEMPRESA)
            .Field("cdsFiltroNMEMPRESA", &TfrmPendencia::cdsFiltroNMEMPRESA)
            .Field("cdsFiltroCDINSCESTA", &TfrmPendencia::cdsFiltroCDINSCESTA)
            .Field("cdsFiltroDTFECHMANIF", &TfrmPendencia::cdsFiltroDTFECHMANIF)
            .Handler("netPendenciasBeforeConnect", &TfrmPendencia::netPendenciasBeforeConnect)
            .Handler("FormCreate", &TfrmPendencia::FormCreate)
            .Handler("FormClose", &TfrmPendencia::FormClose)
            .Handler("FormKeyDown", &TfrmPendencia::FormKeyDown)
            .Handler("FormKeyPress", &TfrmPendencia::FormKeyPress)
            .Handler("cdsPendenciasIDSITUACAOGetText", &TfrmPendencia::cdsPendenciasIDSITUACAOGetText)
            .Handler("cdsPendenciasIDSTATUSMANIFGetText", &TfrmPendencia::cdsPendenciasIDSTATUSMANIFGetText)
            .Handler("medCdEmpresaChange", &TfrmPendencia::medCdEmpresaChange)
            .Handler("medCdEmpresaExit", &TfrmPendencia::medCdEmpresaExit)
            .Handler("panEmpresaExit", &TfrmPendencia::panEmpresaExit)
            .Handler("medIEExit", &TfrmPendencia::medIEExit)
            .Handler("dbgPendenciasExit", &TfrmPendencia::dbgPendenciasExit)
            .Handler("FormShow", &TfrmPendencia::FormShow)
            .Handler("cdsPendenciasVRNOTAFISCGetText", &TfrmPendencia::cdsPendenciasVRNOTAFISCGetText)
            .Handler("panFiltroExit", &TfrmPendencia::panFiltroExit)
            .Handler("btpEmpresaBeforePesq", &TfrmPendencia::btpEmpresaBeforePesq)
            .Handler("btpEmpresaAfterPesq", &TfrmPendencia::btpEmpresaAfterPesq)
            .Handler("btpIEBeforePesq", &TfrmPendencia::btpIEBeforePesq)
            .Handler("btpIEAfterPesq", &TfrmPendencia::btpIEAfterPesq)
            .Handler("medIEChange", &TfrmPendencia::medIEChange)
            .Handler("sbtConfirmaClick", &TfrmPendencia::sbtConfirmaClick)
            .Build();
    return info;
}

// Runs during static initialisation. The class info is a static inside its function, so it is
// built on this first call whatever the order in which units are initialised.
static TClassRegistration registration(TfrmPendencia::StaticClassInfo());
