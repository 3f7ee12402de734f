// A swatch click's refresh chain on the largest picture, against the pane taking its text.
// Run by hand: build/bench/bench_refresh (picks the offscreen platform when none is set).
// The chain should stay within 1.5 times BM_PaneTakesTextWhole, a load within 1.15 times.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QPlainTextEdit>

#include "colour_list_model.h"
#include "form_main.h"
#include "line_text.h"
#include "load_picture.h"
#include "list_box.h"
#include "pane_text.h"
#include "panel.h"
#include "picture_view.h"
#include "stages.h"

namespace {

// 16 x 65535 pixels, every one a distinct colour: 1,048,560 entries.
constexpr int kRows = 65535;

vantile::Picture DistinctPicture() {
    vantile::Picture picture(vantile::kLineColumns, kRows);
    vantile::TColor colour = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < vantile::kLineColumns; ++c) picture.ScanLine(r)[c] = vantile::TripleOf(colour++);
    return picture;
}

// The window as a load leaves it, with the first entry selected.
struct LoadedWindow {
    TForm1 form;
    LoadedWindow() {
        const vantile::Picture source = DistinctPicture();
        form.Image1->SetPicture(source);
        form.ColourItems->Reset([&](vantile::ColourMap& map) { vantile::CollectColours(source, map); });
        form.Button2Click(nullptr);
        form.show();
        form.ColourList->SetItemIndex(0);
        QCoreApplication::processEvents();
    }
};

void BM_SwatchClickRefreshChain(benchmark::State& state) {
    LoadedWindow w;
    int k = 0;
    for (auto _ : state) {
        w.form.Panel2Click(w.form.Swatch(k));
        k = (k + 1) % vantile::kPaletteSize;
        w.form.Lines->viewport()->repaint();
    }
    state.counters["entries"] = w.form.ColourItems->Map().Count();
}
BENCHMARK(BM_SwatchClickRefreshChain)->Unit(benchmark::kMillisecond);

// The same click with the whole window painted after it, the list included.
void BM_SwatchClickWindowPainted(benchmark::State& state) {
    LoadedWindow w;
    int k = 0;
    for (auto _ : state) {
        w.form.Panel2Click(w.form.Swatch(k));
        k = (k + 1) % vantile::kPaletteSize;
        w.form.repaint();
    }
}
BENCHMARK(BM_SwatchClickWindowPainted)->Unit(benchmark::kMillisecond);

// The text the pane already holds: the comparison pass alone.
void BM_SameTextIntoPaneAlone(benchmark::State& state) {
    LoadedWindow w;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    for (auto _ : state) {
        vantile::ReplacePaneText(w.form.Lines, text);
        w.form.Lines->viewport()->repaint();
    }
}
BENCHMARK(BM_SameTextIntoPaneAlone)->Unit(benchmark::kMillisecond);

// The pane taking the whole text anew, as it does on a load: the reference the chain is held to.
void BM_PaneTakesTextWhole(benchmark::State& state) {
    LoadedWindow w;
    const QString text = QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(w.form.Image2->GetPicture())));
    for (auto _ : state) {
        w.form.Lines->setPlainText(text);
        w.form.Lines->viewport()->repaint();
    }
}
BENCHMARK(BM_PaneTakesTextWhole)->Unit(benchmark::kMillisecond);

// The picture as a PNG file in `dir`.
QString SaveDistinctPng(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("distinct.png"));
    QImage image(vantile::kLineColumns, kRows, QImage::Format_RGB32);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < vantile::kLineColumns; ++c) image.setPixel(c, r, 0xFF000000u | std::uint32_t(r * 16 + c));
    image.save(path, "PNG");
    return path;
}

// What the Load command does after the chooser, with the pane emptied first (untimed):
// a new picture's codes differ from the pane's, so it takes the text whole.
void LoadAfterChooser(benchmark::State& state, TForm1& form, const QString& path) {
    state.PauseTiming();
    form.Lines->clear();
    state.ResumeTiming();
    form.ColourList->SetItemIndex(-1);
    form.Image1->SetPicture(vantile::LoadSourcePicture(path.toStdString()));
    form.ColourItems->Reset([&](vantile::ColourMap& map) { vantile::CollectColours(form.Image1->GetPicture(), map); });
    form.Button2Click(nullptr);
    form.repaint();
}

// A load of that picture from a PNG file after the chooser: decode, collect, the chain,
// the window painted (the list lays out its rows then).
void BM_LoadLargestPicture(benchmark::State& state) {
    LoadedWindow w;
    QTemporaryDir dir;
    const QString path = SaveDistinctPng(dir);
    for (auto _ : state) LoadAfterChooser(state, w.form, path);
}
BENCHMARK(BM_LoadLargestPicture)->Unit(benchmark::kMillisecond);

// The chain's parts without the pane, to see where its time goes.
void BM_MapAndEncodeOnly(benchmark::State& state) {
    LoadedWindow w;
    for (auto _ : state) {
        const vantile::Picture mapped = vantile::MapPicture(w.form.Image1->GetPicture(), w.form.ColourItems->Map());
        benchmark::DoNotOptimize(QString::fromStdString(vantile::LinesText(*vantile::EncodeLines(mapped))));
    }
}
BENCHMARK(BM_MapAndEncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
