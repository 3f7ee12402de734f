// The window's big cases: a list of a million colours and a pane of 65535 codes.
// Run by hand: build/bench/bench_window (picks the offscreen platform when none is set).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPlainTextEdit>

#include "app/colour_list_model.h"
#include "app/list_box.h"

namespace {

// 16 x 65535 pixels, every one a distinct colour.
constexpr int kEntries = 16 * 65535;

struct ListFixture {
    vantile::ListBox list;
    vantile::ColourListModel* model = new vantile::ColourListModel(13, &list);
    ListFixture() {
        list.setModel(model);
        list.resize(193, 201);
        list.show();
        model->Reset([](vantile::ColourMap& map) {
            for (int i = 0; i < kEntries; ++i) map.AddColour(static_cast<vantile::TColor>(i));
        });
        QCoreApplication::processEvents();
    }
};

void BM_FillListWithAMillionEntries(benchmark::State& state) {
    ListFixture f;
    for (auto _ : state) {
        f.model->Reset([](vantile::ColourMap& map) {
            map.Clear();
            for (int i = 0; i < kEntries; ++i) map.AddColour(static_cast<vantile::TColor>(i));
        });
        f.list.repaint();
    }
}
BENCHMARK(BM_FillListWithAMillionEntries)->Unit(benchmark::kMillisecond);

void BM_SelectAndScrollAcrossAMillionEntries(benchmark::State& state) {
    ListFixture f;
    int row = 0;
    for (auto _ : state) {
        row = (row + 524287) % kEntries;
        f.list.SetItemIndex(row);
        f.list.scrollTo(f.model->index(row));
        f.list.repaint();
    }
}
BENCHMARK(BM_SelectAndScrollAcrossAMillionEntries)->Unit(benchmark::kMicrosecond);

void BM_PaneWith65535Codes(benchmark::State& state) {
    QPlainTextEdit pane;
    pane.resize(409, 329);
    pane.show();
    QString text;
    for (int i = 0; i < 65535; ++i) text += QStringLiteral("-1229782942255939584\n");
    for (auto _ : state) {
        pane.setPlainText(text);
        pane.repaint();
    }
}
BENCHMARK(BM_PaneWith65535Codes)->Unit(benchmark::kMillisecond);

}  // namespace
