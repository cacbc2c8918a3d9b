// The pending list on screen as a person meets it: a long list that must
// scroll without a stall, and a reload that replaces it while it is shown.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <memory>
#include <sstream>
#include <string>

#include "PacketColumns.h"
#include "PendingListPacket.h"
#include "QtTestSupport.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TDataSource.h"
#include "dataset/TDateTimeField.h"
#include "dataset/TFloatField.h"
#include "dataset/TStringField.h"
#include "format/FormatFloat.h"
#include "ui/GridSpreadsheetText.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"

namespace {

// A long list of one company: notes that differ in key, issue time and codes.
TDataPacket PendingList(int rows) {
    std::vector<TPendingRow> notes(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        TPendingRow& note = notes[static_cast<std::size_t>(r)];
        note.Key = "3526115566778800018655001000001" + std::to_string(1'000'000'000'000LL + r);
        note.Name = "Distribuidora de Combustíveis Rio Grande Ltda";
        note.Issued = TDateTime::FromUnixMilliseconds(1'790'000'000'000LL + r * 60'000LL);
        note.Status = std::to_string(r % 6);
        note.Situation = std::to_string(r % 7);
        note.Value = r * 10.25;
        note.CompanyName = "Empresa Matriz de Testes Ltda";
    }
    return PendingListPacket(notes);
}

// The screen's grid: six columns in its order and widths, the value through
// its text handler, shown in a form of the screen's size.
class TPendingGrid {
public:
    explicit TPendingGrid(int rows) {
        for (const TPacketColumn& column : PendingListColumns()) AddField(column);
        source_->SetDataSet(notes_);
        grid_->SetParent(form_.get());
        grid_->SetBounds(0, 75, 924, 385);
        grid_->SetOptions({dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgColumnResize});
        grid_->SetDataSource(source_);
        const std::pair<const char*, int> columns[] = {{"NRACESSONFE", 310}, {"NMRAZSOCEMIT", 238},
                                                       {"DTEMISSAO", 73},    {"VRNOTAFISC", 0},
                                                       {"IDSTATUSMANIF", 0}, {"IDSITUACAO", 325}};
        for (auto [field, width] : columns) {
            TColumn& column = grid_->Columns().Add();
            column.SetFieldName(field);
            if (width) column.SetWidth(width);
        }
        form_->SetClientWidth(991);
        form_->SetClientHeight(485);
        notes_->SetData(PendingList(rows));
        form_->Show();
        QApplication::processEvents();
    }
    TDBGrid& Grid() { return *grid_; }
    TClientDataSet& Notes() { return *notes_; }
    QTableView& View() { return dynamic_cast<QTableView&>(WidgetOf(scope_.Backend(), *grid_)); }

private:
    void AddField(const TPacketColumn& column) {
        TField* field = nullptr;
        switch (column.Kind) {
            case TFieldKind::Float: {
                auto* value = new TFloatField(form_.get());
                value->OnGetText = [](TField* f, std::string& text, bool) {
                    if (!f->IsNull()) text = FormatFloat("#,##0.00", f->AsFloat());
                };
                field = value;
                break;
            }
            case TFieldKind::DateTime: field = new TDateTimeField(form_.get()); break;
            default: {
                auto* text = new TStringField(form_.get());
                text->SetSize(column.Size);
                field = text;
            }
        }
        field->SetFieldName(column.Name);
        field->SetDataSet(notes_);
    }

    TQtBackendScope scope_;  // first made, last gone: the backend outlives the form
    std::unique_ptr<TForm> form_ = std::make_unique<TForm>(nullptr);
    TClientDataSet* notes_ = new TClientDataSet(form_.get());
    TDataSource* source_ = new TDataSource(form_.get());
    TDBGrid* grid_ = new TDBGrid(form_.get());
};

// Page Down through the list, each page painted as the person sees it.
void BM_ScrollAPage(benchmark::State& state) {
    TPendingGrid list(static_cast<int>(state.range(0)));
    QWidget& viewport = *list.View().viewport();
    const int page = list.Grid().PageRows();
    int row = 0;
    for (auto _ : state) {
        row = (row + page) % list.Notes().RecordCount();
        list.Grid().SetCurrentRow(row);
        viewport.repaint();
    }
}
BENCHMARK(BM_ScrollAPage)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A reload while the list is shown: the new packet taken and the first page
// painted.
void BM_ReloadShownList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TPendingGrid list(rows);
    const TDataPacket packet = PendingList(rows);
    QWidget& viewport = *list.View().viewport();
    for (auto _ : state) {
        list.Notes().SetData(packet);
        viewport.repaint();
    }
}
BENCHMARK(BM_ReloadShownList)->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A click on a title while the list is shown: the rows sorted by the column
// (the issuer's name, folded texts; the value, numbers), then reversed by the
// next click, and the first page painted.
void BM_SortByATitle(benchmark::State& state) {
    TPendingGrid list(100'000);
    QWidget& viewport = *list.View().viewport();
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list.Grid().ClickTitle(column);
        viewport.repaint();
    }
}
BENCHMARK(BM_SortByATitle)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// A reload of a list sorted by the issuer's name: the order holds, so the new
// rows are sorted as they come.
void BM_ReloadSortedList(benchmark::State& state) {
    TPendingGrid list(100'000);
    list.Grid().ClickTitle(1);
    const TDataPacket packet = PendingList(100'000);
    for (auto _ : state) list.Notes().SetData(packet);
}
BENCHMARK(BM_ReloadSortedList)->Unit(benchmark::kMillisecond);

// Every row as the CSV file "Exportar CSV…" writes, in memory.
void BM_WriteTheCsv(benchmark::State& state) {
    TPendingGrid list(100'000);
    for (auto _ : state) {
        std::ostringstream csv;
        WriteGridCsv(list.Grid(), csv);
        benchmark::DoNotOptimize(csv.view().size());
    }
}
BENCHMARK(BM_WriteTheCsv)->Unit(benchmark::kMillisecond);

}  // namespace
