// The pending list on screen as a person meets it: a long list that must
// scroll without a stall, and a reload that replaces it while it is shown.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTableView>
#include <memory>
#include <string>

#include "PacketColumns.h"
#include "data/TClientDataSet.h"
#include "data/TDataPacketWriter.h"
#include "data/TDataSource.h"
#include "data/TDateTimeField.h"
#include "data/TFloatField.h"
#include "data/TStringField.h"
#include "format/FormatFloat.h"
#include "qt/TQtBackend.h"
#include "qt/TQtMirror.h"
#include "ui/TApplication.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"

namespace {

// Made before anything of Qt: one QApplication per process, kept to the end.
struct TQtApplication {
    TQtApplication() {
        if (qApp) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qt_grid_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    }
};

TDataPacket PendingList(int rows) {
    TDataPacketWriter w(PendingListColumns());
    w.Reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        w.AppendRow();
        w.SetString(0, "3526115566778800018655001000001" + std::to_string(1'000'000'000'000LL + r));
        w.SetString(1, "Distribuidora de Combustíveis Rio Grande Ltda");
        w.SetDateTime(2, TDateTime::FromUnixMilliseconds(1'790'000'000'000LL + r * 60'000LL));
        w.SetString(3, std::to_string(r % 6));
        w.SetString(4, std::to_string(r % 7));
        w.SetFloat(5, r * 10.25);
        w.SetString(6, "01");
        w.SetString(7, "Empresa Matriz de Testes Ltda");
    }
    return w.Finish();
}

// The screen's grid: six columns in its order and widths, the value through
// its text handler, shown in a form of the screen's size.
class TPendingGrid : TQtApplication {
public:
    explicit TPendingGrid(int rows) {
        Application->SetBackend(&backend_);
        for (const TPacketColumn& column : PendingListColumns()) AddField(column);
        source_->SetDataSet(notes_);
        grid_->SetParent(form_.get());
        grid_->SetBounds(0, 75, 924, 385);
        grid_->SetOptions({dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgColumnResize});
        grid_->SetDataSource(source_);
        const std::pair<const char*, int> columns[] = {{"NRACESSONFE", 310}, {"NMRAZSOCEMIT", 238}, {"DTEMISSAO", 73},
                                                       {"VRNOTAFISC", 0},    {"IDSTATUSMANIF", 0},  {"IDSITUACAO", 325}};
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
    ~TPendingGrid() {
        form_.reset();
        Application->SetBackend(nullptr);
    }

    TDBGrid& Grid() { return *grid_; }
    TClientDataSet& Notes() { return *notes_; }
    QTableView& View() { return dynamic_cast<QTableView&>(backend_.MirrorOf(*grid_)->Widget()); }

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

    TQtBackend backend_;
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

}  // namespace
