// The window's big cases: a list of a million colours and a pane of 65535 codes.
// Run by hand: build/bench/bench_window (picks the offscreen platform when none is set).
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/form_main.h"
#include "app/routes/open_picture_dialog.h"
#include "app/window_frame.h"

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

// Makes and paints the window as the program starts it, or a plain window holding just
// a text pane of the same size. `take_events`: the events its showing posted are taken
// before the paint. Returns the nanoseconds until painted, or until also torn down.
template <typename Shown>
std::int64_t TimeShown(Shown&& make_and_show, bool take_events, bool with_teardown) {
    QElapsedTimer timer;
    timer.start();
    std::int64_t painted = 0;
    {
        auto shown = make_and_show();
        if (take_events) QCoreApplication::processEvents();
        shown->repaint();
        painted = timer.nsecsElapsed();
    }
    return with_teardown ? timer.nsecsElapsed() : painted;
}

std::unique_ptr<QWidget> ShowWindow() {
    auto form = std::make_unique<TForm1>();
    vantile::ForbidDragResize(form.get());
    vantile::PlaceAtDesktopCentre(form.get());
    form->show();
    return form;
}

std::unique_ptr<QWidget> ShowPlainPane() {
    auto bare = std::make_unique<QWidget>();
    bare->resize(616, 548);
    auto* pane = new QPlainTextEdit(bare.get());
    pane->setGeometry(0, 216, 409, 329);
    bare->show();
    return bare;
}

void SetWindowOverPlain(benchmark::State& state, std::int64_t window, std::int64_t plain) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["window_ms"] = window / 1e6 / iterations;
    state.counters["plain_ms"] = plain / 1e6 / iterations;
    state.counters["ratio"] = plain > 0 ? static_cast<double>(window) / static_cast<double>(plain) : 0.0;
}

// The window made and shown as the program starts it, against the plain window, in
// turn, so both meet the same machine: `ratio` is the window's time over the plain one's.
// What the start makes that its first paint does not need (the chooser) shows here; the
// process's start and the first font and style loading, most of a real start, do not.
void BM_WindowStartOverPlainPane(benchmark::State& state) {
    std::int64_t window = 0, plain = 0;
    for (auto _ : state) {
        window += TimeShown(ShowWindow, true, true);
        plain += TimeShown(ShowPlainPane, true, true);
    }
    SetWindowOverPlain(state, window, plain);
}
BENCHMARK(BM_WindowStartOverPlainPane)->Unit(benchmark::kMillisecond);

// The window made and painted once, before any event is taken, against the plain window
// likewise: what its first paint waits for. The chooser is made only once the window is
// active, and its file list reads the folder then; made with the window, `ratio` is
// about three times as large.
void BM_WindowFirstPaintOverPlainPane(benchmark::State& state) {
    std::int64_t window = 0, plain = 0;
    for (auto _ : state) {
        window += TimeShown(ShowWindow, false, false);
        plain += TimeShown(ShowPlainPane, false, false);
        // What either left posted (the chooser's making among it) stays out of both.
        QCoreApplication::processEvents();
    }
    SetWindowOverPlain(state, window, plain);
}
BENCHMARK(BM_WindowFirstPaintOverPlainPane)->Unit(benchmark::kMillisecond);

// The chooser made, as the window makes it once active, and what it posted taken, against
// the plain window made and painted: the standard icons it asks for are read only when
// drawn. Read at once, as the style reads them, they were a third of the chooser's
// making on Xvfb with an icon theme (instructions counted), and more in time.
void BM_ChooserMadeOverPlainPane(benchmark::State& state) {
    std::int64_t chooser = 0, plain = 0;
    for (auto _ : state) {
        chooser += TimeShown([] {
            auto dialog = std::make_unique<vantile::PictureFileDialog>();
            QCoreApplication::processEvents();
            return dialog;
        }, false, true);
        plain += TimeShown(ShowPlainPane, true, true);
    }
    SetWindowOverPlain(state, chooser, plain);
}
BENCHMARK(BM_ChooserMadeOverPlainPane)->Unit(benchmark::kMillisecond);

}  // namespace
